// tonaro-cli as a program: `info` against ffprobe's view of the same files,
// `decode` against independent decoders (sox for WAV, mpg123 for MP3),
// stretches cut by --from/--to, and the exit codes.

#include "audio/media/DecoderCheck.h"
#include "audio/support/AudioTestSupport.h"
#include "cli/support/CliTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace tonaro {
namespace {

using namespace tonaro::test;

struct Files {
    std::string wav, adpcm, mp3, ogg, mpc;
};

const Files& files()
{
    static Files f;
    if (!f.wav.empty())
        return f;
    f.wav = work_path("in.wav");
    f.adpcm = work_path("in_adpcm.wav");
    f.mp3 = work_path("in.mp3");
    f.ogg = work_path("in.ogg");
    f.mpc = work_path("in.mpc");
    EXPECT_TRUE(sox_make_wav(f.wav, 44100, 2, 16, 2.0));
    EXPECT_TRUE(sox_convert(f.wav, f.adpcm, { "-e", "ms-adpcm" }));
    EXPECT_TRUE(run_tool({ "lame", "--quiet", "-b", "128", f.wav, f.mp3 }));
    EXPECT_TRUE(run_tool({ "oggenc", "-Q", "-o", f.ogg, f.wav }));
    EXPECT_TRUE(run_tool({ "mpcenc", "--silent", "--overwrite", f.wav, f.mpc }));
    return f;
}

TEST(CliInfo, DescribesEachKindOfFile)
{
    const struct {
        std::string path;
        const char* type;
        const char* unit;
        const char* position; // a file opens at its first unit of audio
    } cases[] = {
        { files().wav, "PCM", "bytes", "0" },
        { files().adpcm, "ADPCM", "blocks", "0" },
        // Behind LAME's tag frame, one 417-byte frame at 128 kbit/s.
        { files().mp3, "mp3", "bytes", "417" },
        { files().ogg, "Vorbis", "frames", "0" },
        { files().mpc, "MPC", "frames", "0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const CliRun run = cli({ "info", c.path });
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(field(run.out, "type"), c.type);
        EXPECT_EQ(field(run.out, "channels"), ffprobe(c.path, "stream=channels"));
        EXPECT_EQ(field(run.out, "rate"), ffprobe(c.path, "stream=sample_rate"));
        EXPECT_EQ(field(run.out, "bits"), "16");
        EXPECT_NE(field(run.out, "size").find(c.unit), std::string::npos);
        EXPECT_EQ(field(run.out, "position"), std::string(c.position) + " " + c.unit);
        const double duration = std::atof(field(run.out, "duration").c_str());
        // MP3 durations come from the bitrate and include the encoder's
        // padding: within a tenth of a second.
        EXPECT_NEAR(duration, 2.0, 0.1);
    }
}

// A name that is not valid UTF-8 names its own file, byte for byte: a WAV
// called "bad\xff.mp3" beside an MP3 called "bad\uFFFD.mp3", the name a
// lossy decoding would make of it.
TEST(CliInfo, ANameThatIsNotUtf8OpensThatFile)
{
    const std::string folder = work_path("bytes");
    ASSERT_EQ(std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str()), 0);
    const std::string bad = folder + "/bad\xff.mp3", replaced = folder + "/bad\xef\xbf\xbd.mp3";
    ASSERT_EQ(std::system(("cp '" + files().wav + "' '" + bad + "'").c_str()), 0);
    ASSERT_EQ(std::system(("cp '" + files().mp3 + "' '" + replaced + "'").c_str()), 0);
    const struct {
        std::string path;
        const char* type;
    } cases[] = { { bad, "PCM" }, { replaced, "mp3" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const CliRun run = cli({ "info", c.path });
        ASSERT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(field(run.out, "type"), c.type);
    }
    // Alone in its folder, the name with the byte still opens.
    ASSERT_EQ(std::remove(replaced.c_str()), 0);
    const CliRun alone = cli({ "info", bad });
    EXPECT_EQ(alone.exit_code, 0) << alone.err;
    EXPECT_EQ(field(alone.out, "type"), "PCM");
}

TEST(CliDecode, WholeFilesMatchIndependentDecoders)
{
    const std::string out = work_path("out.wav");
    // PCM and Microsoft ADPCM: sox decodes exactly as we must, 2 s of
    // stereo each. The ADPCM file's last block holds fewer samples than a
    // block: we stop at the fact chunk's count, sox decodes the encoder's
    // padding behind it too.
    const struct {
        std::string path;
        size_t sox_padding;
    } wav_cases[] = { { files().wav, 0 }, { files().adpcm, 2036 * 2 } };
    for (const auto& c : wav_cases) {
        SCOPED_TRACE(c.path);
        const CliRun run = cli({ "decode", c.path, out });
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const std::vector<int16_t> ours = sox_decode_s16(out);
        const std::vector<int16_t> reference = sox_decode_s16(c.path);
        EXPECT_EQ(ours.size(), size_t(2 * 44100 * 2));
        ASSERT_LE(ours.size(), reference.size());
        EXPECT_LT(reference.size() - ours.size(), c.sox_padding + 1);
        EXPECT_TRUE(std::equal(ours.begin(), ours.end(), reference.begin()));
        EXPECT_EQ(ffprobe(out, "stream=codec_name"), "pcm_s16le");
    }
    // MP3: mpg123 decoding every frame but LAME's tag frame, as we do.
    const CliRun run = cli({ "decode", files().mp3, out });
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::string raw;
    ASSERT_TRUE(run_tool({ "mpg123", "-q", "--no-gapless", "-s", files().mp3 }, &raw));
    const Pcm reference = make_pcm(2, 44100, as_s16(std::vector<uint8_t>(raw.begin(), raw.end())));
    const Pcm ours = decoded_wav(out);
    EXPECT_EQ(ours.rate, 44100);
    EXPECT_EQ(ours.frames(), reference.frames());
    EXPECT_GE(compare_aligned(ours, reference, 0).sdr_db, 60.0);
}

TEST(CliDecode, FromAndToCutTheStretchBetweenThem)
{
    const std::string out = work_path("part.wav");
    // PCM: exactly the frames from 0.5 s up to 1.25 s.
    CliRun run = cli({ "decode", files().wav, out, "--from", "0.5", "--to", "0:01.25" });
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<int16_t> source = sox_decode_s16(files().wav);
    const std::vector<int16_t> expected(source.begin() + 22050 * 2, source.begin() + 55125 * 2);
    EXPECT_EQ(sox_decode_s16(out), expected);

    // Musepack (frame units; mpcdec is bit-exact with us): from 1 s to the end.
    const std::string reference_wav = work_path("ref_mpc.wav");
    ASSERT_TRUE(run_tool({ "mpcdec", files().mpc, reference_wav }));
    const std::vector<int16_t> reference = sox_decode_s16(reference_wav);
    run = cli({ "decode", files().mpc, out, "--from", "1" });
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<int16_t> tail = sox_decode_s16(out);
    ASSERT_EQ(tail.size(), reference.size() - 44100 * 2);
    // The library restarts a little before the target; its filters settle
    // within a few thousand samples.
    EXPECT_TRUE(std::equal(tail.begin() + 8192, tail.end(), reference.begin() + 44100 * 2 + 8192));

    // MP3 (byte units): a stretch of about half a second.
    run = cli({ "decode", files().mp3, out, "--from", "0.5", "--to", "1" });
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const Pcm part = decoded_wav(out);
    EXPECT_NEAR(double(part.frames()) / 44100, 0.5, 0.06);
}

TEST(CliDecode, AnEndInsideAFrameStopsAtTheFrameBeforeIt)
{
    // 1.00001 s is 176401 bytes of 4-byte frames: the last frame cannot be
    // read whole, and the reader stops moving there; decoding ends (it
    // used to pump on forever).
    const std::string out = work_path("inside.wav");
    const CliRun run = cli({ "decode", files().wav, out, "--to", "1.00001" }, "timeout 20");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(sox_decode_s16(out).size(), size_t(44100 * 2));
}

TEST(CliExitCodes, JunkMissingFilesAndBadArguments)
{
    const std::string junk = work_path("junk.txt");
    const std::string text = "this is not audio\n";
    ASSERT_TRUE(write_bytes(junk, std::vector<uint8_t>(text.begin(), text.end())));
    for (const std::vector<std::string>& args : { std::vector<std::string> { "info", junk },
             std::vector<std::string> { "decode", junk, work_path("never.wav") } }) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.err.find("Invalid media type"), std::string::npos) << run.err;
    }
    EXPECT_EQ(cli({ "info", work_path("missing.mp3") }).exit_code, 1);
    EXPECT_EQ(cli({ "info" }).exit_code, 1);
    EXPECT_EQ(cli({ "decode", files().wav }).exit_code, 1);
    EXPECT_EQ(cli({ "decode", files().wav, work_path("x.wav"), "--from", "soon" }).exit_code, 1);
    EXPECT_EQ(cli({ "decode", files().wav, work_path("x.wav"), "--from", "2", "--to", "1" }).exit_code, 1);
    EXPECT_EQ(cli({ "frobnicate" }).exit_code, 1);
    EXPECT_EQ(cli({}).exit_code, 1);
    const CliRun help = cli({ "help" });
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("decode"), std::string::npos);
}

}
}
