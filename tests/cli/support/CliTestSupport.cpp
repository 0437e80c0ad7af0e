/*
 * Runs the command-line program through the shell with its two output streams redirected into
 * files of the work folder, then reads both files back into a CliRun. field pulls one "name:
 * value" line out of that captured text. ffprobe and decoded_wav turn an audio file the program
 * wrote into channels, rate and samples that a test can compare.
 */
#include "cli/support/CliTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace tonaro::test {

CliRun cli(const std::vector<std::string>& args, const std::string& environment)
{
    // The environment assignments come before the program so the shell applies them to this
    // command alone. Every word is wrapped in single quotes, which is why no argument may itself
    // hold a quote.
    std::string command = environment + " '" + TONARO_CLI_PROGRAM + "'";
    for (const std::string& a : args)
        command += " '" + a + "'";
    const std::string out = work_path("cli.out"), err = work_path("cli.err");
    const int status = std::system((command + " >'" + out + "' 2>'" + err + "'").c_str());
    CliRun run;
    // A child killed by a signal has no exit status, so the run reports -1, the same as the
    // struct's default.
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::vector<uint8_t> o = read_bytes(out), e = read_bytes(err);
    run.out.assign(o.begin(), o.end());
    run.err.assign(e.begin(), e.end());
    return run;
}

std::string field(const std::string& text, const std::string& name)
{
    const size_t at = text.find(name + ": ");
    if (at == std::string::npos)
        return {};
    const size_t from = at + name.size() + 2;
    // When no line break follows, find returns npos, and npos - from still exceeds what remains,
    // so substr takes the rest of the text; "Rate: 44100" with name "Rate" gives "44100".
    return text.substr(from, text.find('\n', from) - from);
}

std::string ffprobe(const std::string& path, const std::string& entry)
{
    std::string out;
    EXPECT_TRUE(
        run_tool({ "ffprobe", "-v", "error", "-show_entries", entry, "-of", "default=nw=1:nk=1", path },
            &out));
    return out.substr(0, out.find_first_of("\r\n"));
}

Pcm decoded_wav(const std::string& path)
{
    return make_pcm(std::atoi(ffprobe(path, "stream=channels").c_str()),
        std::atoi(ffprobe(path, "stream=sample_rate").c_str()), sox_decode_s16(path));
}

}
