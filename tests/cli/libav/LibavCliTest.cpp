// tonaro-cli on an M4A song and an MP4 video, run as a program: `info`
// against ffprobe, `decode` against ffmpeg's own s16le (every sample),
// `make` checked with ffprobe and mpg123, `play` heard through SDL's disk
// driver, and the refusals said as such.

#include "audio/libav/LibavFixtures.h"
#include "audio/media/DecoderCheck.h"
#include "cli/support/CliTestSupport.h"
#include "pelmo/platform/waveout/DiskAudio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace tonaro {
namespace {

using namespace tonaro::test;

const std::string& m4a_file()
{
    // A function-local static: the AAC song is made once, on the first call, and shared by every
    // test in the program.
    static const std::string path
        = make_libav_fixture({ "cli_song.m4a", 44100, 2, { "-c:a", "aac", "-b:a", "128k" } }, 2.0);
    return path;
}

const std::string& mp4_file()
{
    // A video with an H.264 track and AAC sound at 48000 Hz, made once like the song.
    static const std::string path
        = make_libav_fixture({ "cli_clip.mp4", 48000, 2,
                                 { "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac" }, true },
            2.0);
    return path;
}

TEST(CliLibav, InfoDescribesASongAndAVideo)
{
    // The same checks hold for a song and for a video that carries sound.
    for (const std::string& path : { m4a_file(), mp4_file() }) {
        SCOPED_TRACE(path);
        const CliRun run = cli({ "info", path });
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(field(run.out, "type"), "libav");
        EXPECT_EQ(field(run.out, "channels"), ffprobe(path, "stream=channels"));
        EXPECT_EQ(field(run.out, "rate"), ffprobe(path, "stream=sample_rate"));
        EXPECT_EQ(field(run.out, "bits"), "16");
        // ffmpeg_s16 gives interleaved stereo samples, so halving gives frames; the expected size
        // is what ffmpeg decodes, not a count worked out from the 2 s.
        const size_t frames = ffmpeg_s16(path, 2).size() / 2;
        EXPECT_EQ(field(run.out, "size"), std::to_string(frames) + " frames");
        EXPECT_EQ(field(run.out, "position"), "0 frames");
    }
}

TEST(CliLibav, DecodeGivesFfmpegsSamples)
{
    const std::string out = work_path("cli_libav_out.wav");
    for (const std::string& path : { m4a_file(), mp4_file() }) {
        SCOPED_TRACE(path);
        const std::vector<int16_t> reference = ffmpeg_s16(path, 2);
        CliRun run = cli({ "decode", path, out });
        ASSERT_EQ(run.exit_code, 0) << run.err;
        // Compared with == on the whole vectors: every sample must equal ffmpeg's s16 output.
        EXPECT_TRUE(decoded_wav(out).samples == reference);
    }
}

TEST(CliLibav, MakeWritesTheRingTone)
{
    for (const std::string& path : { m4a_file(), mp4_file() }) {
        SCOPED_TRACE(path);
        const std::string out = work_path("cli_libav_ring.mp3");
        // Removed first, so the checks below cannot read the file the previous source left.
        std::remove(out.c_str());
        const CliRun run = cli({ "make", path, "--start", "0.25", "--end", "1.75", "-o", out, "--force" });
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(ffprobe(out, "stream=codec_name"), "mp3");
        EXPECT_EQ(ffprobe(out, "stream=channels"), "1");
        // The ring tone keeps its source's rate: 44100 for the song, 48000 for the video.
        EXPECT_EQ(ffprobe(out, "stream=sample_rate"), ffprobe(path, "stream=sample_rate"));
        std::string raw;
        ASSERT_TRUE(run_tool({ "mpg123", "-q", "-s", out }, &raw));
        // Mono, so bytes / 2 are frames; divided by the source's rate this gives seconds, 1.5 for
        // the 0.25 s to 1.75 s range.
        const double seconds
            = double(raw.size()) / 2 / std::atof(ffprobe(path, "stream=sample_rate").c_str());
        EXPECT_NEAR(seconds, 1.5, 0.06);
    }
}

TEST(CliLibav, PlayPlaysTheStretchAsked)
{
    const std::string capture = work_path("cli_libav_played.raw");
    std::remove(capture.c_str());
    const CliRun run = cli({ "play", m4a_file(), "--from", "1.5" },
        "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + capture + "'");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // 4 bytes per frame, 2 channels of 16 bits, counted once silence is stripped.
    const size_t frames = disk_audio::without_silence(disk_audio::read_bytes(capture), 2, 16).size() / 4;
    // The song's length comes from ffmpeg's sample count: frames over 44100 Hz.
    const double total = double(ffmpeg_s16(m4a_file(), 2).size() / 2) / 44100;
    // Playing from 1.5 s must cover the rest of the song, within 0.03 s.
    EXPECT_NEAR(double(frames) / 44100, total - 1.5, 0.03);
}

TEST(CliLibav, RefusalsSayWhy)
{
    const std::string silent = work_path("cli_silent.mp4");
    // Only a test picture is encoded, one second of it, so this MP4 holds no audio stream.
    ASSERT_TRUE(run_tool({ "ffmpeg", "-v", "error", "-y", "-nostdin", "-f", "lavfi", "-i",
        "testsrc=size=96x64:rate=10:duration=1", "-c:v", "libx264", "-preset", "ultrafast", silent }));
    std::vector<uint8_t> song = read_bytes(m4a_file());
    // Every occurrence of "mp4a" from the fifth byte on becomes "drms", and the rewritten copy
    // must be refused as protected.
    for (size_t i = 4; i + 4 <= song.size(); ++i) {
        if (std::memcmp(song.data() + i, "mp4a", 4) == 0)
            std::memcpy(song.data() + i, "drms", 4);
    }
    const std::string protected_song = work_path("cli_protected.m4p");
    ASSERT_TRUE(write_bytes(protected_song, song));
    const struct {
        std::string path;
        const char* reason;
    } cases[] = { { silent, "(no audio stream)" }, { protected_song, "(protected)" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Both refusals exit with 2 and say "Invalid media type", each followed by its reason in
        // parentheses.
        const CliRun run = cli({ "info", c.path });
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find("Invalid media type"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
}

}
}
