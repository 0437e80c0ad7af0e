// tonaro-cli play, run as a program: SDL's disk driver records what it
// played, which must be the file's PCM (as sox decodes it) over the asked
// stretch, with the asked fades. Fixtures are made by sox at test time.

#include "pelmo/platform/waveout/DiskAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The program's path is fixed at build time when TONARO_CLI_PROGRAM is defined; otherwise it is
// dist/tonaro-cli under TONARO_BUILD_DIR, or under the working folder if that variable is unset.
std::string cli()
{
#ifdef TONARO_CLI_PROGRAM
    return TONARO_CLI_PROGRAM;
#else
    const char* build = std::getenv("TONARO_BUILD_DIR");
    return std::string(build ? build : ".") + "/dist/tonaro-cli";
#endif
}

int run(const std::string& command)
{
    int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code. A program killed by a signal gives -1,
    // so any check expecting 0, 1 or 2 fails on a crash.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string read_text(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A stereo 22050 Hz 16-bit WAV made by sox, and its PCM as sox decodes it.
struct Clip {
    std::string wav;
    std::vector<uint8_t> pcm;
};

Clip make_clip(const std::string& name, double seconds)
{
    Clip clip { disk_audio::work_file(name + ".wav"), {} };
    const std::string raw = disk_audio::work_file(name + ".pcm");
    const std::string length = std::to_string(seconds);
    // The vol 0.5 effect halves the amplitude of the synthesized tones.
    EXPECT_EQ(run("sox -n -r 22050 -c 2 -b 16 '" + clip.wav + "' synth " + length
                  + " sine 440 sine 660 vol 0.5"),
        0);
    // The reference is sox's own headerless decode: interleaved signed 16-bit stereo, 4 bytes per
    // frame, directly comparable to what the disk driver records.
    EXPECT_EQ(run("sox '" + clip.wav + "' -t raw -e signed -b 16 '" + raw + "'"), 0);
    clip.pcm = disk_audio::read_bytes(raw);
    return clip;
}

struct Played {
    int exit_code;
    std::vector<uint8_t> pcm; // silent frames dropped
    std::string messages;
};

// Each test names its own files: CTest may run tests side by side.
Played play(const std::string& name, const std::string& arguments, const std::string& prefix = "")
{
    const std::string capture = disk_audio::work_file(name + "-played.raw");
    const std::string messages = disk_audio::work_file(name + "-messages.txt");
    // The old capture is deleted first, so a run that writes nothing reads back empty instead of
    // an earlier test's audio.
    std::remove(capture.c_str());
    // SDL's disk driver writes the played samples to SDL_DISKAUDIOFILE. The prefix goes before the
    // quoted program so it can be a wrapper such as timeout. Stderr is kept in the messages file.
    const std::string command = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + capture + "' " + prefix + "'"
        + cli() + "' play " + arguments + " 2>'" + messages + "'";
    Played played;
    played.exit_code = run(command);
    // Silent frames are dropped from both sides before comparing, so silence the driver adds
    // around the sound does not change the result.
    played.pcm = disk_audio::without_silence(disk_audio::read_bytes(capture), 2, 16);
    played.messages = read_text(messages);
    return played;
}

std::vector<uint8_t> bytes_between(const std::vector<uint8_t>& pcm, double from, double to)
{
    // Seconds become byte offsets as frames × 4. For example, 0.3 s is 6615 frames, which is 26460
    // bytes. Both ends are clamped to the buffer size.
    size_t begin = std::min(pcm.size(), static_cast<size_t>(from * 22050) * 4);
    size_t end = std::min(pcm.size(), static_cast<size_t>(to * 22050) * 4);
    return { pcm.begin() + static_cast<long>(begin), pcm.begin() + static_cast<long>(end) };
}

// The fades by their definition: gain l / e over the first e frames, and
// (e - l) / (e - s) between s and e at the end.
std::vector<uint8_t> faded(std::vector<uint8_t> pcm, int rise_frames, int fall_start, int fall_end)
{
    const int frames = static_cast<int>(pcm.size() / 4);
    for (int l = 0; l < frames; ++l) {
        for (int c = 0; c < 2; ++c) {
            int16_t x;
            std::memcpy(&x, &pcm[static_cast<size_t>(l) * 4 + 2 * c], 2);
            int64_t v = x;
            // The rise gain is l / rise_frames, so frame 0 is silent and frame 2204 of 2205 is
            // nearly full.
            if (l < rise_frames)
                v = int64_t(l) * v / rise_frames;
            // Frames from fall_end on are zero, and fall_start itself keeps full gain. With 6615
            // and 11025, frame 8820 gets 2205 / 4410, which is one half. The 64-bit product keeps
            // l × sample from overflowing.
            if (l >= fall_end)
                v = 0;
            else if (l > fall_start)
                v = int64_t(fall_end - l) * v / (fall_end - fall_start);
            x = static_cast<int16_t>(v);
            std::memcpy(&pcm[static_cast<size_t>(l) * 4 + 2 * c], &x, 2);
        }
    }
    return pcm;
}

TEST(PlayCommand, PlaysTheWholeFileExactly)
{
    Clip clip = make_clip("whole", 0.4);
    Played played = play("whole", "'" + clip.wav + "'");
    EXPECT_EQ(played.exit_code, 0) << played.messages;
    // Comparing sizes first reports the two lengths when they differ, which the plain equality
    // below would not show.
    EXPECT_EQ(played.pcm.size(), disk_audio::without_silence(clip.pcm, 2, 16).size());
    EXPECT_TRUE(played.pcm == disk_audio::without_silence(clip.pcm, 2, 16));
}

TEST(PlayCommand, PlaysTheStretchBetweenFromAndTo)
{
    Clip clip = make_clip("stretch", 1.0);
    Played played = play("stretch", "'" + clip.wav + "' --from 0.3 --to 0.6");
    EXPECT_EQ(played.exit_code, 0) << played.messages;
    // It begins exactly at --from and stops within a few hundredths after --to.
    std::vector<uint8_t> after_from = disk_audio::without_silence(bytes_between(clip.pcm, 0.3, 1.0), 2, 16);
    ASSERT_LE(played.pcm.size(), after_from.size());
    EXPECT_TRUE(std::equal(played.pcm.begin(), played.pcm.end(), after_from.begin()));
    // Bytes become seconds as bytes / 4 / 22050. The asked 0.3 s may come out anywhere from 0.28 s
    // to 0.42 s.
    const double seconds = played.pcm.size() / 4.0 / 22050;
    EXPECT_GE(seconds, 0.28);
    EXPECT_LE(seconds, 0.42);
}

TEST(PlayCommand, AppliesFadeInAndFadeOut)
{
    Clip clip = make_clip("fades", 0.5);
    Played played = play("fades", "'" + clip.wav + "' --fade-in 0.1 --fade-out 0.2");
    EXPECT_EQ(played.exit_code, 0) << played.messages;
    std::vector<uint8_t> expected
        = faded(clip.pcm, 2205, static_cast<int>(22050 * 0.3), static_cast<int>(22050 * 0.5));
    EXPECT_TRUE(played.pcm == disk_audio::without_silence(expected, 2, 16));
}

TEST(PlayCommand, ShowsThePlayedPositionEverySecond)
{
    Clip clip = make_clip("seconds", 2.5);
    Played played = play("seconds", "'" + clip.wav + "'");
    EXPECT_EQ(played.exit_code, 0) << played.messages;
    // This matches stderr lines such as "tonaro-cli: 1.0 s", with one decimal place.
    std::regex line("tonaro-cli: ([0-9]+\\.[0-9]) s\n");
    std::vector<double> shown;
    for (auto it = std::sregex_iterator(played.messages.begin(), played.messages.end(), line);
         it != std::sregex_iterator(); ++it)
        shown.push_back(std::stod((*it)[1]));
    ASSERT_GE(shown.size(), 2u) << played.messages;
    EXPECT_NEAR(shown[0], 1.0, 0.3);
    EXPECT_NEAR(shown[1], 2.0, 0.3);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
}

TEST(PlayCommand, CtrlCStopsCleanly)
{
    Clip clip = make_clip("long", 10.0);
    auto before = std::chrono::steady_clock::now();
    // timeout sends SIGINT after 1 s. With --preserve-status its exit code is the program's own,
    // so 0 means the program handled the interrupt and exited normally.
    Played played = play("long", "'" + clip.wav + "'", "timeout --preserve-status -s INT 1 ");
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(4));
    EXPECT_EQ(played.exit_code, 0) << played.messages;
    EXPECT_NE(played.messages.find("stopped"), std::string::npos) << played.messages;
    // Less than a quarter of the bytes means under 2.5 s of the 10 s clip was played.
    EXPECT_LT(played.pcm.size(), clip.pcm.size() / 4);
}

TEST(PlayCommand, ReportsBadInput)
{
    const std::string junk = disk_audio::work_file("junk.wav");
    // The file starts like RIFF but holds no valid WAV. Unreadable content is expected to exit 2,
    // while a missing file or bad arguments (no file, --from without a value, --from after --to)
    // exit 1.
    std::ofstream(junk) << "RIFF, but not really";
    EXPECT_EQ(play("bad", "'" + junk + "'").exit_code, 2);
    EXPECT_EQ(play("bad", "'" + disk_audio::work_file("missing.wav") + "'").exit_code, 1);
    EXPECT_EQ(play("bad", "").exit_code, 1);
    EXPECT_EQ(play("bad", "x.wav --from").exit_code, 1);
    EXPECT_EQ(play("bad", "x.wav --from 2 --to 1").exit_code, 1);
}

}
