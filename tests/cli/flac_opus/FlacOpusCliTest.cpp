// tonaro-cli on FLAC and Opus files, run as a program: `info` against
// ffprobe, `decode` against flac -d (bit for bit) and opusdec (by the
// signal-to-difference ratio, both dither), `make` checked with ffprobe and
// mpg123, `play` heard through SDL's disk driver.

#include "audio/flac_opus/FlacOpusFixtures.h"
#include "pelmo/platform/waveout/DiskAudio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace tonaro {
namespace {

using namespace tonaro::test;

struct CliRun {
    int exit_code { -1 };
    std::string out;
    std::string err;
};

// Runs tonaro-cli with the arguments (each quoted; none holds a quote),
// with the environment given first, capturing both streams.
CliRun cli(const std::vector<std::string>& args, const std::string& environment = "")
{
    std::string command = environment + " '" + TONARO_CLI_PROGRAM + "'";
    for (const std::string& a : args)
        command += " '" + a + "'";
    const std::string out = work_path("cli.out"), err = work_path("cli.err");
    const int status = std::system((command + " >'" + out + "' 2>'" + err + "'").c_str());
    CliRun run;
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
    return text.substr(from, text.find('\n', from) - from);
}

std::string ffprobe(const std::string& path, const std::string& entry)
{
    std::string out;
    EXPECT_TRUE(run_tool({ "ffprobe", "-v", "error", "-show_entries", entry, "-of", "default=nw=1:nk=1", path }, &out));
    return out.substr(0, out.find_first_of("\r\n"));
}

const SignalSpec stereo44 { 44100, 2, 16, 2.0 };

const std::string& flac_file()
{
    static const std::string path = make_flac("cli_stereo44", stereo44);
    return path;
}

const std::string& opus_file()
{
    static const std::string path = make_opus("cli_stereo44", stereo44);
    return path;
}

Pcm decoded_by_us(const std::string& wav)
{
    return make_pcm(std::atoi(ffprobe(wav, "stream=channels").c_str()),
        std::atoi(ffprobe(wav, "stream=sample_rate").c_str()), sox_decode_s16(wav));
}

TEST(CliFlacOpus, InfoDescribesBoth)
{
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
        EXPECT_EQ(field(run.out, "channels"), ffprobe(c.path, "stream=channels"));
        EXPECT_EQ(field(run.out, "rate"), c.rate);
        EXPECT_EQ(ffprobe(c.path, "stream=sample_rate"), c.rate);
        EXPECT_EQ(field(run.out, "bits"), "16");
        EXPECT_EQ(field(run.out, "size"), c.size);
        EXPECT_EQ(field(run.out, "position"), "0 frames");
        EXPECT_EQ(field(run.out, "duration"), "2.000 s");
    }
}

TEST(CliFlacOpus, DecodeMatchesFlacAndOpusdec)
{
    const std::string out = work_path("cli_out.wav");
    // FLAC: every sample, whole and from 0.5 s to 1.25 s.
    const Pcm flac_reference = tonaro::test::flac_reference(flac_file(), 2, 44100);
    CliRun run = cli({ "decode", flac_file(), out });
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(decoded_by_us(out).samples == flac_reference.samples);
    run = cli({ "decode", flac_file(), out, "--from", "0.5", "--to", "1.25" });
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<int16_t> stretch(flac_reference.samples.begin() + 22050 * 2,
        flac_reference.samples.begin() + 55125 * 2);
    EXPECT_TRUE(decoded_by_us(out).samples == stretch);

    // Opus: at 48 kHz, the whole file and from 1 s on.
    run = cli({ "decode", opus_file(), out });
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const Pcm ours = decoded_by_us(out);
    EXPECT_EQ(ours.rate, 48000);
    const Pcm opusdec = opusdec_reference(opus_file(), 2);
    ASSERT_EQ(ours.frames(), opusdec.frames());
    const Comparison c = compare_aligned(ours, opusdec, 100);
    EXPECT_EQ(c.lag, 0);
    EXPECT_GE(c.sdr_db, 50.0);
    run = cli({ "decode", opus_file(), out, "--from", "1" });
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<int16_t> tail = decoded_by_us(out).samples;
    ASSERT_EQ(tail.size(), size_t(48000) * 2);
    const std::vector<double> exact = opusdec_float_reference(opus_file());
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
        std::remove(out.c_str());
        const CliRun run = cli({ "make", c.path, "--start", "0.25", "--end", "1.75", "-o", out, "--force" });
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(ffprobe(out, "stream=codec_name"), "mp3");
        EXPECT_EQ(ffprobe(out, "stream=channels"), "1");
        EXPECT_EQ(ffprobe(out, "stream=sample_rate"), c.rate);
        // 16 bits at 44.1 kHz or more: the higher of the two bitrates.
        EXPECT_EQ(ffprobe(out, "stream=bit_rate"), "64000");
        std::string raw;
        ASSERT_TRUE(run_tool({ "mpg123", "-q", "-s", out }, &raw));
        const double seconds = double(raw.size()) / 2 / std::atof(c.rate);
        EXPECT_NEAR(seconds, 1.5, 0.06);
    }
}

TEST(CliFlacOpus, PlayPlaysTheStretchAsked)
{
    // A short FLAC of its own: the disk driver plays at real-time pace.
    const std::string flac = make_flac("cli_play", { 22050, 2, 16, 0.6 });
    const Pcm reference = tonaro::test::flac_reference(flac, 2, 22050);
    const std::string capture = work_path("cli_played.raw");
    std::remove(capture.c_str());
    const CliRun run = cli({ "play", flac, "--from", "0.2" },
        "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + capture + "'");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<uint8_t> played = disk_audio::without_silence(disk_audio::read_bytes(capture), 2, 16);
    std::vector<uint8_t> expected;
    for (size_t i = 4410 * 2; i < reference.samples.size(); ++i) {
        expected.push_back(uint8_t(uint16_t(reference.samples[i]) & 0xFF));
        expected.push_back(uint8_t(uint16_t(reference.samples[i]) >> 8));
    }
    EXPECT_TRUE(played == disk_audio::without_silence(expected, 2, 16));

    // Opus plays too, at 48 kHz.
    std::remove(capture.c_str());
    const CliRun opus = cli({ "play", opus_file(), "--from", "1.6" },
        "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + capture + "'");
    ASSERT_EQ(opus.exit_code, 0) << opus.err;
    const size_t frames = disk_audio::without_silence(disk_audio::read_bytes(capture), 2, 16).size() / 4;
    EXPECT_NEAR(double(frames) / 48000, 0.4, 0.02);
}

}
}
