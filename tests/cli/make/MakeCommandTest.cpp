// tonaro-cli make end to end: the file it writes (checked with ffprobe and
// mpg123), its numbered names, its refusals and exit codes, and that a
// failed or interrupted conversion leaves no file.

#include "tests/support/StraceCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string env(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

// The build folder: TONARO_BUILD_DIR, else three folders above this test
// program (<build>/tests/cli/make/test_cli_make).
std::string cli()
{
    if (const char* build = std::getenv("TONARO_BUILD_DIR"))
        return std::string(build) + "/dist/tonaro-cli";
    fs::path self = fs::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path().parent_path().parent_path() / "dist/tonaro-cli").string();
}

std::string work_folder(const std::string& name)
{
    fs::path folder = fs::path(env("TONARO_TEST_WORK", "/tmp/tonaro-cli-make-tests")) / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

std::string quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct Outcome {
    int status { -1 };
    std::string out;
};

// A shell command line; stdout is captured, stderr discarded.
Outcome shell(const std::string& command)
{
    Outcome run;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    char buffer[4096];
    size_t n;
    while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    int status = pipe ? pclose(pipe) : -1;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

Outcome make(const std::string& folder, const std::string& arguments)
{
    return shell("cd " + quote(folder) + " && " + quote(cli()) + " make " + arguments);
}

// Sources shared by the tests. Tests run as parallel processes, so the
// folder is never wiped and each file appears whole, by a rename.
std::string sources_folder()
{
    fs::path folder = fs::path(env("TONARO_TEST_WORK", "/tmp/tonaro-cli-make-tests")) / "sources";
    fs::create_directories(folder);
    return folder.string();
}

std::string publish(const std::string& made, const std::string& path)
{
    std::error_code error;
    fs::rename(made, path, error);
    return path;
}

std::string source(const std::string& name, const std::string& options, const std::string& effects)
{
    std::string path = sources_folder() + "/" + name;
    if (fs::exists(path))
        return path;
    std::string temporary = path + "." + std::to_string(getpid()) + ".wav";
    EXPECT_EQ(shell("sox -n " + options + " " + quote(temporary) + " " + effects).status, 0) << name;
    return publish(temporary, path);
}

std::string mp3_source(const std::string& name, const std::string& options, const std::string& effects)
{
    std::string wav = source(name + ".wav", options, effects);
    std::string path = wav + ".mp3";
    if (fs::exists(path))
        return path;
    std::string temporary = path + "." + std::to_string(getpid()) + ".mp3";
    EXPECT_EQ(shell("lame --quiet -f -b 128 " + quote(wav) + " " + quote(temporary)).status, 0);
    return publish(temporary, path);
}

std::string tone_wav()
{
    return source("tone.wav", "-r 44100 -c 2 -b 16", "synth 10 pluck 220 pluck 330 vol 0.3");
}

std::string probe(const std::string& file)
{
    return shell("ffprobe -v error -show_entries stream=codec_name,channels,bit_rate,sample_rate "
                 "-of default=nw=1 "
        + quote(file))
        .out;
}

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(MakeCommand, MakesAMonoRingToneOfTheRange)
{
    std::string folder = work_folder("range");
    Outcome run = make(folder, quote(tone_wav()) + " --start 2 --end 0:07.5 -o ring.mp3");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "ring.mp3\n");
    std::string info = probe(folder + "/ring.mp3");
    EXPECT_NE(info.find("codec_name=mp3"), std::string::npos) << info;
    EXPECT_NE(info.find("channels=1"), std::string::npos) << info;
    EXPECT_NE(info.find("bit_rate=64000"), std::string::npos) << info;
    // 5.5 s of 44100 Hz behind LAME's start delay (576 samples) and the
    // decoder's (529), so that the range's last sample is in the file; at
    // most two frames more.
    Outcome decoded = shell("mpg123 -q --no-gapless -s " + quote(folder + "/ring.mp3") + " | wc -c");
    const long samples = std::atol(decoded.out.c_str()) / 2;
    EXPECT_GE(samples, 242550 + 576 + 529);
    EXPECT_LE(samples, 242550 + 576 + 2 * 1152);
}

TEST(MakeCommand, EndDefaultsToTheEndAndBitrateCanBeChosen)
{
    std::string folder = work_folder("whole");
    ASSERT_EQ(make(folder, quote(tone_wav()) + " --start 9 --bitrate 32 -o a.mp3").status, 0);
    EXPECT_NE(probe(folder + "/a.mp3").find("bit_rate=32000"), std::string::npos);
    Outcome decoded = shell("mpg123 -q --no-gapless -s " + quote(folder + "/a.mp3") + " | wc -c");
    const long samples = std::atol(decoded.out.c_str()) / 2;
    // LAME resamples 44100 Hz to 22050 Hz at 32 kbit/s: 1 s is 22050
    // samples, behind the same two delays.
    EXPECT_GE(samples, 22050 + 576 + 529);
    EXPECT_LE(samples, 22050 + 576 + 2 * 576);

    // "auto" follows the source: an 8 kHz WAV gets 32 kbit/s.
    std::string low = source("low.wav", "-r 8000 -c 1 -b 16", "synth 2 sine 440 vol 0.3");
    ASSERT_EQ(make(folder, quote(low) + " --start 0 --bitrate auto -o b.mp3").status, 0);
    EXPECT_NE(probe(folder + "/b.mp3").find("bit_rate=32000"), std::string::npos);
}

// The level measured in parts side by side or in one pass: the same file,
// from PCM and from MP3 (whose parts start a few frames early).
TEST(MakeCommand, PartsMakeNoDifferenceToTheFile)
{
    const struct {
        const char* name;
        std::string source;
        const char* range;
    } cases[] = {
        { "wav", tone_wav(), "--start 0.3" },
        { "mp3", mp3_source("long", "-r 44100 -c 2 -b 16", "synth 120 pluck 220 vol 0.3"),
            "--start 30.3 --end 1:15" },
    };
    std::string folder = work_folder("parts");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = std::string(c.name) + "-";
        for (const char* parts : { "1", "2", "3", "auto" })
            ASSERT_EQ(make(folder,
                          quote(c.source) + " " + c.range + " --parts " + parts + " -o " + prefix + parts
                              + ".mp3")
                          .status,
                0)
                << parts;
        const std::string one = contents(folder + "/" + prefix + "1.mp3");
        EXPECT_GT(one.size(), 10000u);
        for (const char* parts : { "2", "3", "auto" })
            EXPECT_TRUE(contents(folder + "/" + prefix + parts + ".mp3") == one) << parts;
    }
}

// The samples mpg123 decodes (mono, without gapless trimming: LAME's start
// delay of 576 samples and the decoder's 529 come first).
std::vector<int16_t> decoded_samples(const std::string& mp3)
{
    shell("mpg123 -q --no-gapless -s " + quote(mp3) + " > " + quote(mp3 + ".raw"));
    const std::string bytes = contents(mp3 + ".raw");
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint8_t(bytes[2 * i]) | (uint8_t(bytes[2 * i + 1]) << 8));
    return samples;
}

double rms(const std::vector<int16_t>& samples, long from, long count)
{
    double sum = 0;
    for (long i = from; i < from + count; ++i) {
        const double x = i >= 0 && i < long(samples.size()) ? samples[size_t(i)] : 0;
        sum += x * x;
    }
    return std::sqrt(sum / double(count));
}

TEST(MakeCommand, FadeOutLowersTheRingTonesLastSecondsToSilence)
{
    std::string folder = work_folder("fade");
    const std::string steady = source("steady.wav", "-r 44100 -c 2 -b 16", "synth 5 sine 440 vol 0.3");
    const std::string range = quote(steady) + " --start 0.5 --end 4";
    ASSERT_EQ(make(folder, range + " -o plain.mp3").status, 0);
    ASSERT_EQ(make(folder, range + " --fade-out 0 -o zero.mp3").status, 0);
    ASSERT_EQ(make(folder, range + " --fade-out 1.5 -o faded.mp3").status, 0);
    // No fade asked for and a fade of 0: the same file.
    EXPECT_TRUE(contents(folder + "/zero.mp3") == contents(folder + "/plain.mp3"));

    const std::vector<int16_t> plain = decoded_samples(folder + "/plain.mp3");
    const std::vector<int16_t> faded = decoded_samples(folder + "/faded.mp3");
    ASSERT_EQ(faded.size(), plain.size());
    const long delay = 576 + 529, end = delay + long(3.5 * 44100), fade_start = end - long(1.5 * 44100);
    const long window = 4410;
    // The level before the fade is the file's without it; in the fade each
    // tenth of a second is quieter than the one before; the end is silent.
    const double level = rms(plain, delay + 22050, fade_start - delay - 44100);
    ASSERT_GT(level, 10000);
    EXPECT_NEAR(rms(faded, delay + 22050, fade_start - delay - 44100) / level, 1.0, 0.01);
    double previous = level * 1.02;
    for (long at = fade_start; at + window <= end; at += window) {
        const double now = rms(faded, at, window);
        EXPECT_LT(now, previous) << "at " << (at - fade_start) / 44100.0 << " s into the fade";
        previous = now;
    }
    EXPECT_LT(rms(faded, end - window, window), 0.1 * level);
    EXPECT_GT(rms(plain, end - window, window), 0.95 * level);
}

// A square wave keeps every sample at its full height, so the envelope of
// a fade reads straight off each sample's magnitude.
TEST(MakeCommand, FadeInRaisesTheRingTonesFirstSecondsFromSilenceLinearly)
{
    std::string folder = work_folder("fade-in");
    const std::string steady = source("square.wav", "-r 44100 -c 1 -b 16", "synth 4 square 100 vol 0.5");
    const std::string range = quote(steady) + " --start 0.5 --end 3.5 --bitrate 64";
    ASSERT_EQ(make(folder, range + " -o plain.mp3").status, 0);
    ASSERT_EQ(make(folder, range + " --fade-in 1 -o faded.mp3").status, 0);
    const std::vector<int16_t> plain = decoded_samples(folder + "/plain.mp3");
    const std::vector<int16_t> faded = decoded_samples(folder + "/faded.mp3");
    ASSERT_EQ(faded.size(), plain.size());
    const long delay = 576 + 529, fade = 44100, window = 441;
    // The first samples are silent (within the MP3's error); each hundredth
    // of a second of the fade stands at the fade's share of the plain file's
    // level; after it both are the same.
    EXPECT_LT(rms(faded, delay, 64), 0.02 * rms(plain, delay, 4410));
    for (long at = delay + window; at + window <= delay + fade; at += 10 * window) {
        const double expected = (double(at - delay) + window / 2.0) / fade;
        EXPECT_NEAR(rms(faded, at, window) / rms(plain, at, window), expected, 0.03)
            << "at " << (at - delay) / 44100.0 << " s";
    }
    EXPECT_NEAR(rms(faded, delay + fade + 4410, 44100) / rms(plain, delay + fade + 4410, 44100), 1.0, 0.01);
}

TEST(MakeCommand, ProposesTheNextFreeNumberedName)
{
    std::string folder = work_folder("numbered");
    fs::copy_file(tone_wav(), folder + "/Song.wav");
    std::ofstream(folder + "/Song_001.mp3") << "taken";
    Outcome first = make(folder, "Song.wav --start 0 --end 1");
    ASSERT_EQ(first.status, 0);
    EXPECT_EQ(first.out, "Song_002.mp3\n");
    EXPECT_EQ(contents(folder + "/Song_001.mp3"), "taken");
    Outcome second = make(folder, "Song.wav --start 1 --end 2");
    ASSERT_EQ(second.status, 0);
    EXPECT_EQ(second.out, "Song_003.mp3\n");
    EXPECT_NE(probe(folder + "/Song_003.mp3").find("channels=1"), std::string::npos);
}

TEST(MakeCommand, ReplacesAFileOnlyWithForce)
{
    std::string folder = work_folder("force");
    std::ofstream(folder + "/out.mp3") << "precious";
    EXPECT_EQ(make(folder, quote(tone_wav()) + " --start 0 --end 1 -o out.mp3").status, 2);
    EXPECT_EQ(contents(folder + "/out.mp3"), "precious");
    EXPECT_EQ(make(folder, quote(tone_wav()) + " --start 0 --end 1 -o out.mp3 --force").status, 0);
    EXPECT_NE(probe(folder + "/out.mp3").find("codec_name=mp3"), std::string::npos);
}

TEST(MakeCommand, RefusesBadArgumentsAndUnreadableFilesWithTwo)
{
    std::string folder = work_folder("refusals");
    std::ofstream(folder + "/notes.txt") << "no audio here, only words and more words\n";
    fs::copy_file(tone_wav(), folder + "/src.wav");
    struct Case {
        const char* name;
        std::string arguments;
    } cases[] = {
        { "no start", "src.wav -o out.mp3" },
        { "no file", "--start 1 -o out.mp3" },
        { "bad time", "src.wav --start 1:x -o out.mp3" },
        { "negative time", "src.wav --start -1 -o out.mp3" },
        { "bad bitrate", "src.wav --start 1 --bitrate 48 -o out.mp3" },
        { "no parts", "src.wav --start 1 --parts 0 -o out.mp3" },
        { "parts not a number", "src.wav --start 1 --parts two -o out.mp3" },
        { "unknown option", "src.wav --start 1 --loud -o out.mp3" },
        { "negative fade", "src.wav --start 1 --fade-out -1 -o out.mp3" },
        { "fade not a number", "src.wav --start 1 --fade-out abc -o out.mp3" },
        { "fade with an exponent", "src.wav --start 1 --fade-out 1e3 -o out.mp3" },
        { "fade without a value", "src.wav --start 1 -o out.mp3 --fade-out" },
        { "negative fade-in", "src.wav --start 1 --fade-in -1 -o out.mp3" },
        { "fade-in not a number", "src.wav --start 1 --fade-in abc -o out.mp3" },
        { "empty range", "src.wav --start 3 --end 3 -o out.mp3" },
        { "reversed range", "src.wav --start 4 --end 3 -o out.mp3" },
        { "start past the end", "src.wav --start 11 -o out.mp3" },
        { "missing file", "missing.wav --start 0 -o out.mp3" },
        { "not audio", "notes.txt --start 0 -o out.mp3" },
        { "output is the source", "src.wav --start 0 --end 1 -o src.wav --force" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(make(folder, c.arguments).status, 2) << c.name;
        EXPECT_FALSE(fs::exists(folder + "/out.mp3")) << c.name;
    }
    EXPECT_EQ(contents(folder + "/src.wav"), contents(tone_wav()));
}

TEST(MakeCommand, AFullDiskLeavesNoFileAndExitsWithOne)
{
    std::string folder = work_folder("full");
    // Files may grow to 20 KiB; the 10 s ring tone needs about 80 kB.
    // SIGXFSZ is ignored, so the write comes back short as on a full disk.
    Outcome run = shell("cd " + quote(folder) + " && trap '' XFSZ && ulimit -f 20 && " + quote(cli())
        + " make " + quote(tone_wav()) + " --start 0 -o out.mp3");
    EXPECT_EQ(run.status, 1);
    EXPECT_FALSE(fs::exists(folder + "/out.mp3"));
}

TEST(MakeCommand, AFailedReplacementKeepsTheOldFile)
{
    std::string folder = work_folder("keep");
    {
        std::ofstream old(folder + "/out.mp3", std::ios::binary);
        old << "the ring tone made yesterday";
    }
    Outcome run = shell("cd " + quote(folder) + " && trap '' XFSZ && ulimit -f 20 && " + quote(cli())
        + " make " + quote(tone_wav()) + " --start 0 -o out.mp3 --force");
    EXPECT_EQ(run.status, 1);
    std::ifstream in(folder + "/out.mp3", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "the ring tone made yesterday");
    // Nothing else is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

// Starts tonaro-cli make with stderr on a pipe; `signal` goes to it once a
// line containing `wait_for` appeared there. Returns the exit code.
int interrupt_when(const std::string& folder, const std::string& input, const std::string& wait_for,
    int signal = SIGINT)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        if (chdir(folder.c_str()) != 0)
            _exit(99);
        std::string program = cli();
        execl(program.c_str(), program.c_str(), "make", input.c_str(), "--start", "0", "-o", "out.mp3",
            static_cast<char*>(nullptr));
        _exit(98);
    }
    close(fds[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    bool sent = false;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
        if (!sent && text.find(wait_for) != std::string::npos) {
            kill(child, signal);
            sent = true;
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(sent) << text;
    EXPECT_NE(text.find("interrupted"), std::string::npos) << text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MakeCommand, CtrlCInEitherPassLeavesNoFile)
{
    // Two minutes of MP3: each pass takes far longer than the signal needs.
    std::string input = mp3_source("long", "-r 44100 -c 2 -b 16", "synth 120 pluck 220 vol 0.3");
    for (const char* pass : { "pass 1 of 2", "pass 2 of 2" }) {
        std::string folder = work_folder("interrupt");
        EXPECT_EQ(interrupt_when(folder, input, pass), 1) << pass;
        EXPECT_FALSE(fs::exists(folder + "/out.mp3")) << pass;
    }
}

}

namespace {

// Starts tonaro-cli make in `folder` with stdout and stderr captured
// together; run() waits for it.
struct Started {
    FILE* pipe { nullptr };
    Outcome run()
    {
        Outcome outcome;
        char buffer[4096];
        size_t n;
        while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            outcome.out.append(buffer, n);
        int status = pipe ? pclose(pipe) : -1;
        pipe = nullptr;
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return outcome;
    }
};

Started start_make(const std::string& folder, const std::string& arguments)
{
    return {
        popen(("cd " + quote(folder) + " && exec " + quote(cli()) + " make " + arguments + " 2>&1").c_str(),
            "r")
    };
}

std::vector<std::string> entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}

TEST(MakeCommand, TwoRunsForOneNameNeverBothSucceed)
{
    // Both runs see the name free when they start; only one may take it.
    for (int round = 0; round < 3; ++round) {
        std::string folder = work_folder("race");
        std::ofstream(folder + "/keep.txt") << "x";
        Started a = start_make(folder, quote(tone_wav()) + " --start 0 --end 6 -o out.mp3");
        Started b = start_make(folder, quote(tone_wav()) + " --start 4 --end 10 -o out.mp3");
        Outcome first = a.run(), second = b.run();
        EXPECT_EQ((first.status == 0) + (second.status == 0), 1) << first.out << second.out;
        const Outcome& loser = first.status == 0 ? second : first;
        EXPECT_EQ(loser.status, 2) << loser.out;
        EXPECT_NE(loser.out.find("exists"), std::string::npos) << loser.out;
        EXPECT_EQ(entries(folder), (std::vector<std::string> { "keep.txt", "out.mp3" }));
    }
}

TEST(MakeCommand, TwoRunsForTheNextNumberedNameTakeOneEach)
{
    for (int round = 0; round < 3; ++round) {
        std::string folder = work_folder("race-numbered");
        fs::copy_file(tone_wav(), folder + "/Song.wav");
        Started a = start_make(folder, "Song.wav --start 0 --end 6");
        Started b = start_make(folder, "Song.wav --start 4 --end 10");
        Outcome first = a.run(), second = b.run();
        ASSERT_EQ(first.status, 0) << first.out;
        ASSERT_EQ(second.status, 0) << second.out;
        EXPECT_EQ(entries(folder), (std::vector<std::string> { "Song.wav", "Song_001.mp3", "Song_002.mp3" }));
        bool one_each = (first.out.ends_with("Song_001.mp3\n") && second.out.ends_with("Song_002.mp3\n"))
            || (first.out.ends_with("Song_002.mp3\n") && second.out.ends_with("Song_001.mp3\n"));
        EXPECT_TRUE(one_each) << first.out << second.out;
    }
}

TEST(MakeCommand, TheSourceIsRecognisedByIdentityNotByName)
{
    std::string folder = work_folder("identity");
    fs::copy_file(tone_wav(), folder + "/song.wav");
    fs::create_directories(folder + "/sub");
    fs::create_hard_link(folder + "/song.wav", folder + "/hard.wav");
    fs::create_symlink("song.wav", folder + "/soft.wav");
    for (const char* output : { "./song.wav", "sub/../song.wav", "hard.wav", "soft.wav", "song.wav" }) {
        Outcome run = start_make(folder, "song.wav --start 0 --end 1 --force -o " + quote(output)).run();
        EXPECT_EQ(run.status, 2) << output;
        EXPECT_NE(run.out.find("is the source file"), std::string::npos) << output << ": " << run.out;
        EXPECT_EQ(contents(folder + "/song.wav"), contents(tone_wav())) << output;
    }
    // A name that only differs from the source in case is another file here.
    Outcome other = start_make(folder, "song.wav --start 0 --end 1 -o SONG.WAV").run();
    EXPECT_EQ(other.status, 0) << other.out;
    EXPECT_EQ(contents(folder + "/song.wav"), contents(tone_wav()));
}

TEST(MakeCommand, ATargetThatCannotBeWrittenIsReportedAsSuch)
{
    std::string folder = work_folder("unwritable");
    fs::create_directories(folder + "/a folder");
    struct Case {
        const char* output;
        const char* says;
    } cases[] = {
        { "a folder", "is a folder" },
        { "missing/out.mp3", "cannot be written" },
    };
    for (const Case& c : cases) {
        for (const char* force : { "", " --force" }) {
            Outcome run
                = start_make(folder, quote(tone_wav()) + " --start 0 --end 1 -o " + quote(c.output) + force)
                      .run();
            EXPECT_EQ(run.status, 2) << c.output;
            EXPECT_NE(run.out.find(c.says), std::string::npos) << c.output << ": " << run.out;
            EXPECT_EQ(run.out.find("no audio came out"), std::string::npos) << run.out;
        }
    }
    EXPECT_TRUE(fs::is_directory(folder + "/a folder"));
    EXPECT_EQ(entries(folder), (std::vector<std::string> { "a folder" }));
}

// SIGTERM (a session ending, `kill`) and SIGHUP (the terminal closing) stop
// the conversion as Ctrl+C does: no ring tone and no hidden partial file.
TEST(MakeCommand, TermAndHangUpLeaveNoFileEither)
{
    std::string input = mp3_source("long", "-r 44100 -c 2 -b 16", "synth 120 pluck 220 vol 0.3");
    for (int signal : { SIGTERM, SIGHUP, SIGINT }) {
        std::string folder = work_folder("signals");
        EXPECT_EQ(interrupt_when(folder, input, "pass 1 of 2", signal), 1) << signal;
        EXPECT_TRUE(entries(folder).empty())
            << signal << ": " << (entries(folder).empty() ? "" : entries(folder)[0]);
    }
}

// What the kernel was asked, in order: the file is flushed to the disk
// before it takes the target's name, and the folder after.
TEST(MakeCommand, TheRingToneReachesTheDiskBeforeAndAfterItsRename)
{
    if (shell("strace -V").status != 0)
        GTEST_SKIP() << "strace is not installed";
    std::string folder = work_folder("durable");
    std::ofstream(folder + "/out.mp3") << "old";
    std::string trace = folder + "/../durable.trace";
    // The leak checker cannot stop a traced process's threads: it is left out.
    Outcome run = shell("cd " + quote(folder) + " && ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o "
        + quote(trace) + " -e trace=openat,fsync,fdatasync,rename,renameat,renameat2,link,linkat "
        + quote(cli()) + " make " + quote(tone_wav()) + " --start 0 --end 1 -o out.mp3 --force");
    ASSERT_EQ(run.status, 0);
    bool file_synced = false, renamed = false, folder_synced = false;
    for (const tonaro::testing::TracedCall& call : tonaro::testing::read_strace(trace)) {
        if (call.is_sync) {
            const std::string& what = call.synced;
            if (!renamed && what.find(".partial") != std::string::npos)
                file_synced = true;
            if (renamed && what.find(".partial") == std::string::npos
                && what.find(".mp3") == std::string::npos)
                folder_synced = true;
        }
        if (call.line.find("rename") != std::string::npos
            && call.line.find("\"out.mp3\"") != std::string::npos && call.result == "0")
            renamed = true;
    }
    EXPECT_TRUE(file_synced) << "the file is flushed before the rename";
    EXPECT_TRUE(renamed);
    EXPECT_TRUE(folder_synced) << "the folder is flushed after the rename";
}

// A file-size limit (ulimit -f) with SIGXFSZ left as the kernel has it: the
// write fails (EFBIG) instead of killing the process, and the ordinary
// failure path runs: exit code 1, the reason said, no file left behind.
TEST(MakeCommand, AFileSizeLimitFailsTheWriteInsteadOfKillingIt)
{
    std::string folder = work_folder("fsize");
    const std::string said = work_folder("fsize-said") + "/stderr.txt";
    // In a shell of its own, so that its stderr reaches the file.
    Outcome run = shell("sh -c "
        + quote("cd " + quote(folder) + " && ulimit -f 20 && " + quote(cli()) + " make " + quote(tone_wav())
            + " --start 0 -o out.mp3 2>" + quote(said)));
    EXPECT_EQ(run.status, 1) << contents(said);
    EXPECT_NE(contents(said).find("not made"), std::string::npos) << contents(said);
    EXPECT_TRUE(entries(folder).empty()) << entries(folder)[0];
}

namespace {

// Starts tonaro-cli make into `output` and kills it (SIGKILL, nothing
// cleans up) once its stderr shows `wait_for`.
void kill_when(const std::string& folder, const std::string& input, const std::string& output,
    const std::string& wait_for)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    if (child == 0) {
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        if (chdir(folder.c_str()) != 0)
            _exit(99);
        std::string program = cli();
        execl(program.c_str(), program.c_str(), "make", input.c_str(), "--start", "0", "-o", output.c_str(),
            static_cast<char*>(nullptr));
        _exit(98);
    }
    close(fds[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    bool sent = false;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<size_t>(n));
        if (!sent && text.find(wait_for) != std::string::npos)
            sent = kill(child, SIGKILL) == 0;
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(sent) << text;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << text;
}

std::vector<std::string> partials_in(const std::string& folder)
{
    std::vector<std::string> found;
    for (const std::string& name : entries(folder)) {
        if (name.find(".partial-") != std::string::npos)
            found.push_back(name);
    }
    return found;
}

}

// A run killed outright leaves its partial file; the next ring tone written
// to that folder removes it, but never the partial of a writer still at work.
TEST(MakeCommand, APartialLeftByAKilledRunGoesWithTheNextRingTone)
{
    std::string input = mp3_source("long", "-r 44100 -c 2 -b 16", "synth 120 pluck 220 vol 0.3");
    std::string folder = work_folder("killed");
    // A writer at work in the folder. Its partial's name carries its process
    // id: stopped, it stays at work for as long as the test needs.
    Started busy = start_make(folder, quote(input) + " --start 0 --end 20 -o busy.mp3");
    ASSERT_NE(busy.pipe, nullptr);
    for (int i = 0; i < 2000 && partials_in(folder).empty(); ++i)
        usleep(5000);
    ASSERT_EQ(partials_in(folder).size(), 1u);
    const std::string busy_partial = partials_in(folder)[0];
    ASSERT_EQ(busy_partial.rfind(".busy.mp3.partial-", 0), 0u) << busy_partial;
    const pid_t writer = std::atoi(busy_partial.c_str() + std::strlen(".busy.mp3.partial-"));
    ASSERT_GT(writer, 0) << busy_partial;
    ASSERT_EQ(kill(writer, SIGSTOP), 0);
    // Another run, killed: its partial stays behind, beside the busy one.
    // In the second pass its partial exists for certain.
    kill_when(folder, input, "out.mp3", "pass 2 of 2");
    std::vector<std::string> left = partials_in(folder);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], busy_partial);
    EXPECT_EQ(left[1].rfind(".out.mp3.partial-", 0), 0u) << left[1];
    // The next ring tone: the killed run's partial goes, the busy one stays.
    Outcome next = make(folder, quote(tone_wav()) + " --start 0 --end 2 -o next.mp3");
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(partials_in(folder), (std::vector<std::string> { busy_partial }));
    kill(writer, SIGCONT);
    const Outcome finished = busy.run();
    EXPECT_EQ(finished.status, 0) << finished.out;
    EXPECT_EQ(entries(folder), (std::vector<std::string> { "busy.mp3", "next.mp3" }));
}
