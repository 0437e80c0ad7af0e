// tonaro-cli on FLAC and Opus files, run as a program: `info` against
// ffprobe, `decode` against flac -d (bit for bit) and opusdec (by the
// signal-to-difference ratio, both dither), `make` checked with ffprobe and
// mpg123, `play` heard through SDL's disk driver.

#include "audio/flac_opus/FlacOpusFixtures.h"
#include "cli/support/CliTestSupport.h"
#include "pelmo/platform/waveout/DiskAudio.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tonaro {
namespace {

using namespace tonaro::test;

// Read as rate, channels, bits and seconds, as the numbers below use it: 2.0 s at 44100 Hz is the
// 88200 frames `info` must give for the FLAC file, and the same 2 s at Opus's 48000 Hz is 96000.
const SignalSpec stereo44 { 44100, 2, 16, 2.0 };

const std::string& flac_file()
{
    // A function-local static, so the fixture is made once, on the first call, and every later
    // test in the program gets the same path.
    static const std::string path = make_flac("cli_stereo44", stereo44);
    return path;
}

const std::string& opus_file()
{
    static const std::string path = make_opus("cli_stereo44", stereo44);
    return path;
}

TEST(CliFlacOpus, InfoDescribesBoth)
{
    // Rates are strings because each is compared as text, both to the CLI's field and to
    // ffprobe's.
    const struct {
        std::string path;
        const char* type;
        const char* rate;
        const char* size;
    } cases[] = {
        { flac_file(), "FLAC", "44100", "88200 frames" },
        // Opus is decoded at 48 kHz, whatever rate the original had.
        { opus_file(), "Opus", "48000", "96000 frames" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const CliRun run = cli({ "info", c.path });
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(field(run.out, "type"), c.type);
        // Channels are not in the table: ffprobe's count is the reference for both files.
        EXPECT_EQ(field(run.out, "channels"), ffprobe(c.path, "stream=channels"));
        EXPECT_EQ(field(run.out, "rate"), c.rate);
        // ffprobe must agree with the table's rate too, so the expected value is confirmed by a
        // reader other than the CLI.
        EXPECT_EQ(ffprobe(c.path, "stream=sample_rate"), c.rate);
        EXPECT_EQ(field(run.out, "bits"), "16");
        EXPECT_EQ(field(run.out, "size"), c.size);
        EXPECT_EQ(field(run.out, "position"), "0 frames");
        // Both files last 2.000 s although their frame counts differ.
        EXPECT_EQ(field(run.out, "duration"), "2.000 s");
    }
}

TEST(CliFlacOpus, DecodeMatchesFlacAndOpusdec)
{
    // One output path for every decode; each run overwrites it before decoded_wav reads it back.
    const std::string out = work_path("cli_out.wav");
    // FLAC: every sample, whole and from 0.5 s to 1.25 s.
    const Pcm flac_reference = tonaro::test::flac_reference(flac_file(), 2, 44100);
    CliRun run = cli({ "decode", flac_file(), out });
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Compared with == on whole sample vectors: every sample must equal what flac -d produced.
    EXPECT_TRUE(decoded_wav(out).samples == flac_reference.samples);
    run = cli({ "decode", flac_file(), out, "--from", "0.5", "--to", "1.25" });
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // 0.5 s × 44100 = 22050 frames and 1.25 s × 44100 = 55125; times 2 for interleaved stereo
    // samples, the end exclusive, so 33075 frames.
    const std::vector<int16_t> stretch(flac_reference.samples.begin() + 22050 * 2,
        flac_reference.samples.begin() + 55125 * 2);
    EXPECT_TRUE(decoded_wav(out).samples == stretch);

    // Opus: at 48 kHz, the whole file and from 1 s on.
    run = cli({ "decode", opus_file(), out });
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const Pcm ours = decoded_wav(out);
    EXPECT_EQ(ours.rate, 48000);
    const Pcm opusdec = opusdec_reference(opus_file(), 2);
    // Equal lengths are checked first so the comparison below sees the same span of both streams.
    ASSERT_EQ(ours.frames(), opusdec.frames());
    const Comparison c = compare_aligned(ours, opusdec, 100);
    // A lag of 0 means our samples are not shifted against opusdec's; the 50 dB floor leaves room
    // for the two decoders' different dither.
    EXPECT_EQ(c.lag, 0);
    EXPECT_GE(c.sdr_db, 50.0);
    run = cli({ "decode", opus_file(), out, "--from", "1" });
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<int16_t> tail = decoded_wav(out).samples;
    // 2 s at 48000 Hz minus the first second leaves 48000 frames, 96000 interleaved samples.
    ASSERT_EQ(tail.size(), size_t(48000) * 2);
    const std::vector<double> exact = opusdec_float_reference(opus_file());
    // The float reference skips its first second by the same 48000 × 2 samples and is held to a
    // tighter 60 dB.
    EXPECT_GE(sdr_db(tail, std::vector<double>(exact.begin() + 48000 * 2, exact.end())), 60.0);
}

TEST(CliFlacOpus, MakeWritesTheRingTone)
{
    const struct {
        std::string path;
        const char* rate;
    } cases[] = { { flac_file(), "44100" }, { opus_file(), "48000" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string out = work_path("cli_ring.mp3");
        // Removed first, so the ffprobe checks below cannot read the file the previous case wrote.
        std::remove(out.c_str());
        // 0.25 s to 1.75 s is the 1.5 s the length check expects.
        const CliRun run = cli({ "make", c.path, "--start", "0.25", "--end", "1.75", "-o", out, "--force" });
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(ffprobe(out, "stream=codec_name"), "mp3");
        EXPECT_EQ(ffprobe(out, "stream=channels"), "1");
        // The ring tone keeps the source's rate: 44100 for FLAC, 48000 for Opus.
        EXPECT_EQ(ffprobe(out, "stream=sample_rate"), c.rate);
        // 16 bits at 44.1 kHz or more: the higher of the two bitrates.
        EXPECT_EQ(ffprobe(out, "stream=bit_rate"), "64000");
        std::string raw;
        // mpg123 -s writes the decoded 16-bit samples to stdout, which lands in raw.
        ASSERT_TRUE(run_tool({ "mpg123", "-q", "-s", out }, &raw));
        // Mono, so bytes / 2 are both samples and frames: 1.5 s at 48000 Hz is 72000 samples,
        // 144000 bytes; 0.06 s leaves room for a few MP3 frames.
        const double seconds = double(raw.size()) / 2 / std::atof(c.rate);
        EXPECT_NEAR(seconds, 1.5, 0.06);
    }
}

TEST(CliFlacOpus, PlayPlaysTheStretchAsked)
{
    // A short FLAC of its own: the disk driver plays at real-time pace.
    const std::string flac = make_flac("cli_play", { 22050, 2, 16, 0.6 });
    // Decoded at the file's own 22050 Hz, the rate the expected bytes below must match.
    const Pcm reference = tonaro::test::flac_reference(flac, 2, 22050);
    const std::string capture = work_path("cli_played.raw");
    std::remove(capture.c_str());
    const CliRun run
        = cli({ "play", flac, "--from", "0.2" }, "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + capture + "'");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Silence is stripped from both sides of the comparison, so only the audible stretch counts.
    const std::vector<uint8_t> played = disk_audio::without_silence(disk_audio::read_bytes(capture), 2, 16);
    std::vector<uint8_t> expected;
    // 0.2 s × 22050 = 4410 frames, 8820 interleaved samples skipped.
    for (size_t i = 4410 * 2; i < reference.samples.size(); ++i) {
        // Low byte first, the little-endian layout of 16-bit samples in the capture.
        expected.push_back(uint8_t(uint16_t(reference.samples[i]) & 0xFF));
        expected.push_back(uint8_t(uint16_t(reference.samples[i]) >> 8));
    }
    EXPECT_TRUE(played == disk_audio::without_silence(expected, 2, 16));

    // Opus plays too, at 48 kHz.
    std::remove(capture.c_str());
    const CliRun opus = cli({ "play", opus_file(), "--from", "1.6" },
        "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + capture + "'");
    ASSERT_EQ(opus.exit_code, 0) << opus.err;
    // 4 bytes per frame: 2 channels of 2 bytes.
    const size_t frames = disk_audio::without_silence(disk_audio::read_bytes(capture), 2, 16).size() / 4;
    // 2 s minus a start at 1.6 s leaves 0.4 s at 48 kHz, within 0.02 s.
    EXPECT_NEAR(double(frames) / 48000, 0.4, 0.02);
}

}
}
