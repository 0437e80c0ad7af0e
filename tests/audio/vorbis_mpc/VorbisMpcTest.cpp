// Ogg Vorbis and Musepack files made by oggenc and mpcenc, decoded by our
// readers and compared with the reference decoders: mpcdec uses the same
// library, so Musepack PCM must be equal sample for sample; oggdec is the
// floating-point Vorbis decoder while Tremor is the integer one, so Vorbis
// is held to a signal-to-difference ratio of at least 60 dB, same start.

#include "audio/MediaFile.h"
#include "audio/media/DecoderCheck.h"
#include "audio/readers/FileReaderMPC.h"
#include "audio/readers/FileReaderVorbis.h"
#include "audio/support/AudioTestSupport.h"
#include "audio/support/ReaderChecks.h"

#include <gtest/gtest.h>

#include <map>

namespace tonaro {
namespace {

using namespace tonaro::test;

// One encoded test file: name and kind together make its file name, and rate and channels both
// shape the source WAV and are the values the readers must report back.
struct Fixture {
    const char* name;
    const char* kind; // "ogg" or "mpc"
    int rate;
    int channels;
};

// The name "stereo44" is used twice, but the kinds differ, so the paths are "stereo44.ogg" and
// "stereo44.mpc". The single-reader tests below use fixtures[0] (stereo Vorbis) and fixtures[2]
// (stereo Musepack).
const Fixture fixtures[] = {
    { "stereo44", "ogg", 44100, 2 },
    { "mono22", "ogg", 22050, 1 },
    { "stereo44", "mpc", 44100, 2 },
    { "mono32", "mpc", 32000, 1 },
};

// Encodes a fixture only on the first call for its output path; later tests in the same run reuse
// the file. The intermediate WAV carries the kind in its name, so the Ogg and Musepack files of
// one name never share it.
std::string make_fixture(const Fixture& f)
{
    const std::string wav = work_path(std::string(f.name) + "_" + f.kind + ".wav");
    const std::string out = work_path(std::string(f.name) + "." + f.kind);
    static std::map<std::string, bool> made;
    if (made[out])
        return out;
    // The source is 3 seconds long, which is where the size 3 × rate in the tests comes from.
    EXPECT_TRUE(sox_make_wav(wav, f.rate, f.channels, 16, 3.0));
    if (std::string(f.kind) == "ogg") {
        EXPECT_TRUE(run_tool({ "oggenc", "-Q", "-q", "4", "-o", out, wav }));
    } else {
        EXPECT_TRUE(run_tool({ "mpcenc", "--silent", "--overwrite", wav, out }));
    }
    made[out] = true;
    return out;
}

// The reference decoder's PCM (through a WAV it writes, read by sox).
Pcm reference_decode(const Fixture& f, const std::string& path)
{
    const std::string wav = path + ".ref.wav";
    if (std::string(f.kind) == "ogg") {
        EXPECT_TRUE(run_tool({ "oggdec", "-Q", "-o", wav, path }));
    } else {
        EXPECT_TRUE(run_tool({ "mpcdec", path, wav }));
    }
    // The samples sox decodes from the reference WAV, wrapped with the fixture's channels and
    // rate.
    return make_pcm(f.channels, f.rate, sox_decode_s16(wav));
}

TEST(VorbisMpc, DecodesLikeTheReferenceDecoders)
{
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(std::string(f.name) + "." + f.kind);
        const std::string path = make_fixture(f);
        std::unique_ptr<MediaFile> media = open_media(u16(path));
        ASSERT_TRUE(media);
        const bool vorbis = std::string(f.kind) == "ogg";
        EXPECT_EQ(media->type_name(), vorbis ? u"Vorbis" : u"MPC");
        MediaControl& control = media->control();
        EXPECT_EQ(control.rate(), f.rate);
        EXPECT_EQ(control.channels(), f.channels);
        EXPECT_EQ(control.bits(), 16);
        EXPECT_GT(control.bitrate(), 8000);
        EXPECT_DOUBLE_EQ(control.units_per_second(), f.rate);
        EXPECT_EQ(control.position(), 0);
        // Size is in frames: 3 × 44100 = 132300 for stereo44 and 3 × 22050 = 66150 for mono22.
        EXPECT_EQ(control.size(), 3 * f.rate);

        const Pcm ours = decode_all(*media, 3000);
        EXPECT_TRUE(control.is_end());
        const Pcm reference = reference_decode(f, path);
        ASSERT_EQ(reference.frames(), size_t(3 * f.rate));
        EXPECT_EQ(ours.frames(), reference.frames());
        if (vorbis) {
            const Comparison c = compare_aligned(ours, reference, 100);
            EXPECT_EQ(c.lag, 0);
            EXPECT_GE(c.sdr_db, 60.0) << "max difference " << c.max_difference;
        } else {
            // Musepack goes through the same library as mpcdec, so the samples must be equal one
            // for one.
            EXPECT_TRUE(ours.samples == reference.samples);
        }
    }
}

TEST(VorbisMpc, SeekDeliversTheAudioOfThatFrame)
{
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(std::string(f.name) + "." + f.kind);
        const std::string path = make_fixture(f);
        std::unique_ptr<MediaFile> media = open_media(u16(path));
        ASSERT_TRUE(media);
        const Pcm full = decode_all(*media);
        // One second plus 1234 frames, e.g. 45334 at 44.1 kHz.
        const int32_t target = f.rate + 1234; // inside a block
        media->control().seek(target);
        // The seek goes to the control and then the media is reset; the position must already read
        // the target before decoding resumes.
        media->reset();
        EXPECT_EQ(media->control().position(), target);
        const Pcm part = decode_all(*media);
        // The part must hold exactly the frames from the target to the end, e.g. 132300 − 45334 =
        // 86966.
        ASSERT_EQ(part.frames(), full.frames() - size_t(target));
        const Pcm full_tail = make_pcm(f.channels, f.rate,
            std::vector<int16_t>(full.samples.begin() + long(target) * f.channels, full.samples.end()));
        // Both libraries restart decoding a little before the target; the
        // first samples may differ while their filters settle.
        const Comparison c = compare_aligned(part, full_tail, 0);
        EXPECT_GE(c.sdr_db, 40.0);
        // Past the first 4096 frames (8192 samples in stereo) the two decodes must match exactly.
        const size_t settled = 4096 * size_t(f.channels);
        EXPECT_TRUE(std::equal(part.samples.begin() + long(settled), part.samples.end(),
            full_tail.samples.begin() + long(settled)));
    }
}

TEST(Vorbis, OneReadGivesAtMost8192Frames)
{
    FileReaderVorbis reader(u16(make_fixture(fixtures[0])));
    ASSERT_TRUE(reader.is_open());
    expect_one_large_read(reader, 2, 44100);
}

TEST(Mpc, ReadHandsOutPartOfABlockAndKeepsTheRest)
{
    FileReaderMPC reader(u16(make_fixture(fixtures[2])));
    ASSERT_TRUE(reader.is_open());
    // The reader hands out exactly the 500 frames asked for, even though it decoded more.
    Chunk first = reader.read(500);
    EXPECT_EQ(first.frames(), 500);
    // position counts the decoded frame block, not what was handed out.
    const int32_t decoded = reader.position();
    EXPECT_GE(decoded, 500);
    Chunk rest = reader.read(100000);
    // The second read gives only the rest of the block already decoded, e.g. 652 frames if the
    // position read 1152; it does not decode a new block.
    EXPECT_EQ(rest.frames(), decoded - 500);
    // The position has not moved, which confirms that no new block was decoded.
    EXPECT_EQ(reader.position(), decoded);
}

// The first reader supplies the leftover samples of its first block. The second reader seeks after
// its partial read and must still hand out those same leftover samples first.
TEST(Mpc, SeekAfterAPartialReadHandsOutTheOldBlockFirst)
{
    const std::string path = make_fixture(fixtures[2]);
    FileReaderMPC reader(u16(path));
    Chunk first = reader.read(500);
    const int32_t decoded = reader.position();
    const std::vector<int16_t> expected_rest = as_s16(drain(reader, decoded - 500, nullptr, 1));

    FileReaderMPC again(u16(path));
    again.read(500);
    again.seek(44100);
    // The position reports the target at once, even though the old block's frames are handed out
    // first.
    EXPECT_EQ(again.position(), 44100);
    const std::vector<int16_t> rest = as_s16(drain(again, decoded - 500, nullptr, 1));
    EXPECT_EQ(rest, expected_rest);
}

TEST(Mpc, PumpHandsOutTheFramesAsked)
{
    FileReaderMPC reader(u16(make_fixture(fixtures[2])));
    CollectingSink sink;
    connect(reader, &sink);
    ASSERT_TRUE(reader.pump(500));
    // 500 + 3000 frames of stereo 16-bit audio is 3500 × 4 bytes in the sink.
    ASSERT_TRUE(reader.pump(3000)); // starts with the pending rest of a block
    EXPECT_EQ(sink.bytes.size(), size_t(3500) * 4);
    // A pump asking far more than the file holds returns false once the reader runs dry.
    EXPECT_FALSE(reader.pump(100000000));
    EXPECT_TRUE(reader.is_end());
}

TEST(Mpc, SamplesMapToSixteenBitsWithClamping)
{
    // The cases show a scale of 32768 with results held to the int16 range: 1.0 would give 32768
    // and becomes 32767, while −1.0 gives −32768 exactly.
    const std::pair<float, int16_t> cases[] = {
        { 0.0f, 0 },
        { 0.5f, 16384 },
        { -0.5f, -16384 },
        { 1.0f / 32768, 1 },
        { 0.99999f, 32767 },
        { 1.0f, 32767 },
        { 4.0f, 32767 },
        { -1.0f, -32768 },
        { -4.0f, -32768 },
    };
    for (const auto& [sample, expected] : cases)
        EXPECT_EQ(FileReaderMPC::to_16_bits(sample), expected) << sample;
}

TEST(VorbisMpc, FileCutInTheMiddleEndsCleanly)
{
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(std::string(f.name) + "." + f.kind);
        const std::vector<uint8_t> whole = read_bytes(make_fixture(f));
        // Cuts at half the file, at a third plus 7 bytes, and at 200 and 40 bytes; the small cuts
        // can fall inside the headers.
        for (size_t cut : { whole.size() / 2, whole.size() / 3 + 7, size_t(200), size_t(40) }) {
            SCOPED_TRACE(cut);
            // Every cut overwrites the same path.
            const std::string path = work_path(std::string("cut_") + f.name + "." + f.kind);
            ASSERT_TRUE(write_bytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + long(cut))));
            std::unique_ptr<MediaFile> media = open_media(u16(path));
            if (!media)
                continue; // no reader accepts it: fine
            const Pcm pcm = decode_all(*media, 4096, 10000);
            // A cut file never yields more frames than the whole one.
            EXPECT_LE(pcm.frames(), size_t(3 * f.rate));
            // Reading on after the end stays empty.
            EXPECT_TRUE(media->source().read(4096).empty());
        }
    }
}

}
}
