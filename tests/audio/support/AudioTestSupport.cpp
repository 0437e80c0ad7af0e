/*
 * Implements the audio test helpers with POSIX and standard library calls. Folders come from
 * TONARO_TEST_WORK and TONARO_SOURCE_DIR. run_tool spawns a program without a shell and collects
 * its stdout over a pipe, and each sox helper only builds an argument vector for it. The file,
 * drain and sample helpers return byte or sample vectors, CollectingSink stores whatever a
 * pipeline pushes, and failures come back as false or empty results.
 */
#include "tests/audio/support/AudioTestSupport.h"

#include "pelmo/system/Text.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tonaro::test {

std::string work_dir()
{
    const char* env = std::getenv("TONARO_TEST_WORK");
    // An empty TONARO_TEST_WORK counts as unset; the fallback includes the process id, so test
    // processes running at once get separate folders.
    std::string dir = env && *env ? env : "/tmp/tonaro-test-" + std::to_string(getpid());
    // Errors are ignored and an existing folder is fine; this runs on every call, so a deleted
    // folder comes back.
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

std::string work_path(std::string_view name) { return work_dir() + "/" + std::string(name); }

std::string source_path(std::string_view relative)
{
    const char* env = std::getenv("TONARO_SOURCE_DIR");
    // Unset means the current directory; unlike work_dir, an empty value is used as is, which
    // gives a path from the root.
    return std::string(env ? env : ".") + "/" + std::string(relative);
}

bool run_tool(const std::vector<std::string>& argv, std::string* output)
{
    if (argv.empty())
        return false;
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    // posix_spawnp searches PATH for argv[0], and the child inherits this process's environment.
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end, or read would never see end of file.
    close(pipe_fds[1]);
    char buffer[65536];
    ssize_t got;
    // Reading to end of file before waitpid keeps a child with large output from blocking on a
    // full pipe; EINTR retries, and other errors end the loop.
    while ((got = read(pipe_fds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0 && output)
            output->append(buffer, static_cast<size_t>(got));
    }
    close(pipe_fds[0]);
    // A failed spawn is checked only after the pipe is closed, so both descriptors are released on
    // every path.
    if (spawned != 0)
        return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    // A child killed by a signal counts as a failure, like a nonzero status.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // False when the file could not be opened or written; an existing file is truncated.
    return bool(out);
}

bool sox_make_wav(const std::string& path, int rate, int channels, int bits, double seconds,
    const std::string& encoding)
{
    // -n gives sox a null input and -D turns off dithering.
    std::vector<std::string> argv { "sox", "-q", "-D", "-n", "-r", std::to_string(rate), "-c",
        std::to_string(channels), "-b", std::to_string(bits) };
    if (!encoding.empty()) {
        argv.push_back("-e");
        argv.push_back(encoding);
    }
    argv.insert(argv.end(),
        { path, "synth", std::to_string(seconds), "sine", "440", "sine", "660-1320", "gain", "-3" });
    return run_tool(argv);
}

bool sox_convert(const std::string& in, const std::string& out,
    const std::vector<std::string>& output_options)
{
    std::vector<std::string> argv { "sox", "-q", "-D", in };
    // Options sit between input and output, so sox applies them to the output file.
    argv.insert(argv.end(), output_options.begin(), output_options.end());
    argv.push_back(out);
    return run_tool(argv);
}

std::vector<int16_t> sox_decode_s16(const std::string& path)
{
    std::string raw;
    // The output "-" sends raw little-endian samples to stdout, captured in raw; any failure gives
    // an empty vector.
    if (!run_tool({ "sox", "-q", "-D", path, "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", "-" },
            &raw))
        return {};
    return as_s16(std::vector<uint8_t>(raw.begin(), raw.end()));
}

std::vector<uint8_t> sox_decode_u8(const std::string& path)
{
    std::string raw;
    if (!run_tool({ "sox", "-q", "-D", path, "-t", "raw", "-e", "unsigned-integer", "-b", "8", "-" }, &raw))
        return {};
    return std::vector<uint8_t>(raw.begin(), raw.end());
}

std::vector<uint8_t> drain(DataSource& source, int32_t per_read, Chunk* format, int max_reads)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < max_reads; ++i) {
        Chunk chunk = source.read(per_read);
        // An empty chunk ends the drain, and max_reads bounds an endless source.
        if (chunk.empty())
            break;
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + chunk.length());
        if (format)
            *format = chunk;
    }
    return bytes;
}

std::vector<int16_t> as_s16(const std::vector<uint8_t>& bytes)
{
    // An odd trailing byte is dropped: five bytes give two samples.
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

Flow CollectingSink::on_data(const Chunk& chunk)
{
    // Empty chunks are kept in chunks but add no bytes; every push is answered with Flow::Ok.
    chunks.push_back(chunk);
    if (!chunk.empty())
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + chunk.length());
    return Flow::Ok;
}

std::u16string u16(const std::string& path) { return pelmo::from_utf8(path); }

}
