// Opus files made by opusenc, decoded by our reader (libopusfile) and by
// opusdec at 48 kHz. Both decode the same stream with libopus and then
// dither to 16 bits each in its own way, so they are compared by the
// signal-to-difference ratio (at least 50 dB, no lag, same length). Against
// opusdec's float output (before any reduction to 16 bits) ours differs by
// little more than its dither, whole and after a seek.

#include "audio/flac_opus/FlacOpusFixtures.h"
#include "audio/readers/FileReaderOpus.h"
#include "audio/support/ReaderChecks.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace tonaro {
namespace {

using namespace tonaro::test;

struct OpusCase {
    const char* name;
    SignalSpec signal;
    int channels; // what the reader delivers
    std::vector<std::string> opusdec_options;
    bool clips; // its PCM passes full scale: the 16-bit decoders soft-clip, floats do not
};

const OpusCase opus_cases[] = {
    { "opus_stereo44", { 44100, 2, 16, 3.0 }, 2, {}, false },
    { "opus_mono16", { 16000, 1, 16, 2.0 }, 1, {}, false },
    // 5.1, downmixed to stereo by the library as opusdec --force-stereo does;
    // the sum of six loud channels passes full scale.
    { "opus_surround48", { 48000, 6, 16, 1.0 }, 2, { "--force-stereo" }, true },
};

// Ours against opusdec's floats: the noise of a shaped 16-bit dither is
// about -66 dB against this signal.
constexpr double min_sdr_against_floats = 60.0;

std::string make_case(const OpusCase& c)
{
    static std::map<std::string, std::string> made;
    if (!made.count(c.name))
        made[c.name] = make_opus(c.name, c.signal);
    return made[c.name];
}

const Pcm& reference_of(const OpusCase& c)
{
    static std::map<std::string, Pcm> decoded;
    auto it = decoded.find(c.name);
    if (it == decoded.end())
        it = decoded.emplace(c.name, opusdec_reference(make_case(c), c.channels, c.opusdec_options)).first;
    return it->second;
}

int32_t frames_at_48k(const SignalSpec& s) { return int32_t(s.seconds * 48000); }

TEST(OpusReader, DecodesLikeOpusdecAt48kHz)
{
    for (const OpusCase& c : opus_cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MediaFile> media = open_media(u16(make_case(c)));
        ASSERT_TRUE(media);
        EXPECT_EQ(media->type_name(), u"Opus");
        MediaControl& control = media->control();
        EXPECT_EQ(&media->source(), dynamic_cast<DataSource*>(&control)); // no decoder behind it
        EXPECT_EQ(control.rate(), 48000);
        EXPECT_EQ(control.channels(), c.channels);
        EXPECT_EQ(control.bits(), 16);
        EXPECT_DOUBLE_EQ(control.units_per_second(), 48000);
        // The encoder's default: some tens of kbit/s per channel.
        EXPECT_GT(control.bitrate(), 16000 * c.signal.channels);
        EXPECT_LT(control.bitrate(), 128000 * c.signal.channels);
        const int32_t frames = frames_at_48k(c.signal);
        EXPECT_EQ(control.size(), frames);

        const Pcm ours = decode_all(*media, 3000);
        EXPECT_TRUE(control.is_end());
        EXPECT_EQ(control.position(), frames);
        EXPECT_EQ(ours.rate, 48000);
        EXPECT_EQ(ours.channels, c.channels);
        const Pcm& reference = reference_of(c);
        ASSERT_EQ(reference.frames(), size_t(frames));
        ASSERT_EQ(ours.frames(), size_t(frames));
        const Comparison dithered = compare_aligned(ours, reference, 100);
        EXPECT_EQ(dithered.lag, 0);
        EXPECT_GE(dithered.sdr_db, 50.0) << "max difference " << dithered.max_difference;
        const double exact = sdr_db(ours.samples, opusdec_float_reference(make_case(c), c.opusdec_options));
        if (!c.clips) {
            EXPECT_GE(exact, min_sdr_against_floats);
        }
        std::printf("%s: %.1f dB against opusdec (16-bit, dithered), %.1f dB against its float output\n",
            c.name, dithered.sdr_db, exact);
    }
}

TEST(OpusReader, SeekLandsOnTheFrameAsked)
{
    const OpusCase& c = opus_cases[0];
    const std::vector<double> exact = opusdec_float_reference(make_case(c));
    FileReaderOpus reader(u16(make_case(c)));
    ASSERT_TRUE(reader.is_open());
    const int32_t size = reader.size();
    for (int32_t target : { 48000 + 1234, 960, 1, size - 1, 0, 2 * 48000 + 17 }) {
        SCOPED_TRACE(target);
        reader.seek(target);
        EXPECT_EQ(reader.position(), target);
        const std::vector<int16_t> rest = as_s16(drain(reader, 5000));
        ASSERT_EQ(rest.size(), size_t(size - target) * 2);
        EXPECT_TRUE(reader.is_end());
        // The decoder has settled where the audio starts: the rest matches
        // a straight decode from its first sample.
        // (A ratio over a few samples says nothing: the last target is
        // checked for its length only.)
        if (rest.size() >= 2 * 4800) {
            const std::vector<double> tail(exact.begin() + long(target) * 2, exact.end());
            EXPECT_GE(sdr_db(rest, tail), min_sdr_against_floats);
            const std::vector<double> first_100ms(tail.begin(), tail.begin() + 2 * 4800);
            EXPECT_GE(sdr_db(rest, first_100ms), min_sdr_against_floats);
        }
    }
    expect_outside_seeks_land_on_the_ends(reader, size);
    EXPECT_FALSE(reader.read(100).empty());
}

TEST(OpusReader, OneReadGivesAtMost8192Frames)
{
    FileReaderOpus reader(u16(make_case(opus_cases[0])));
    ASSERT_TRUE(reader.is_open());
    const Chunk chunk = expect_one_large_read(reader, 2, 48000);
    Chunk small = reader.read(100);
    EXPECT_EQ(small.frames(), 100);
    EXPECT_EQ(reader.position(), chunk.frames() + 100);
}

TEST(OpusReader, PumpPushesExactlyTheFramesAsked)
{
    FileReaderOpus reader(u16(make_case(opus_cases[0])));
    CollectingSink sink;
    connect(reader, &sink);
    ASSERT_TRUE(reader.pump(500));
    ASSERT_TRUE(reader.pump(20000));
    EXPECT_EQ(sink.bytes.size(), size_t(20500) * 4);
    EXPECT_EQ(reader.position(), 20500);
    EXPECT_FALSE(reader.pump(100000000));
    EXPECT_TRUE(reader.is_end());
    EXPECT_EQ(sink.bytes.size(), size_t(3 * 48000) * 4);
}

TEST(OpusReader, ChainOfMonoAndStereoComesOutStereo)
{
    // Ogg streams one after another make a chained stream.
    std::vector<uint8_t> chain = read_bytes(make_case(opus_cases[1]));
    const std::vector<uint8_t> stereo = read_bytes(make_case(opus_cases[0]));
    chain.insert(chain.end(), stereo.begin(), stereo.end());
    const std::string path = work_path("opus_chain.opus");
    ASSERT_TRUE(write_bytes(path, chain));
    std::unique_ptr<MediaFile> media = open_media(u16(path));
    ASSERT_TRUE(media);
    EXPECT_EQ(media->control().channels(), 2);
    const int32_t frames = frames_at_48k(opus_cases[0].signal) + frames_at_48k(opus_cases[1].signal);
    EXPECT_EQ(media->control().size(), frames);
    size_t delivered = 0;
    for (;;) {
        Chunk chunk = media->source().read(4096);
        if (chunk.empty())
            break;
        ASSERT_EQ(chunk.channels, 2);
        ASSERT_EQ(chunk.rate, 48000);
        delivered += size_t(chunk.frames());
    }
    EXPECT_EQ(delivered, size_t(frames));
}

TEST(OpusReader, AHoleMovesThePositionOn)
{
    const OpusCase& c = opus_cases[0];
    const std::vector<double> exact = opusdec_float_reference(make_case(c));
    std::vector<uint8_t> damaged = read_bytes(make_case(c));
    // Garbage inside a page in the middle: the page fails its checksum and
    // its packets are lost.
    for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 16; ++i)
        damaged[i] ^= 0x5A;
    const std::string path = work_path("opus_hole.opus");
    ASSERT_TRUE(write_bytes(path, damaged));
    std::unique_ptr<MediaFile> media = open_media(u16(path));
    ASSERT_TRUE(media);
    const int32_t size = media->control().size();
    const Timeline t = decode_on_timeline(*media, 2);
    EXPECT_FALSE(t.out_of_order);
    EXPECT_LT(t.delivered, size_t(size));
    EXPECT_TRUE(media->control().is_end());
    // What was delivered lies where it belongs: away from the hole (where
    // the decoder conceals and then settles) it matches the intact decode.
    const size_t settle = 4800;
    size_t hole_end = 0;
    for (size_t frame = 1; frame < t.placed.size(); ++frame)
        if (t.placed[frame] && !t.placed[frame - 1])
            hole_end = frame;
    ASSERT_GT(hole_end, 0u);
    std::vector<int16_t> after(t.samples.begin() + long(hole_end + settle) * 2, t.samples.end());
    std::vector<double> expected(exact.begin() + long(hole_end + settle) * 2, exact.end());
    EXPECT_GE(sdr_db(after, expected), 50.0);
}

TEST(OpusReader, TakesOnlyOggOpusStreams)
{
    const std::vector<uint8_t> opus = read_bytes(make_case(opus_cases[0]));
    std::string vorbis = work_path("opus_test_vorbis.ogg");
    ASSERT_TRUE(run_tool({ "oggenc", "-Q", "-o", vorbis, signal_wav("opus_mono16", opus_cases[1].signal) }));
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "empty", {} },
        { "first page only", std::vector<uint8_t>(opus.begin(), opus.begin() + 47) },
        { "cut inside the headers", std::vector<uint8_t>(opus.begin(), opus.begin() + 200) },
        { "without its first byte", std::vector<uint8_t>(opus.begin() + 1, opus.end()) },
        { "Ogg Vorbis", read_bytes(vorbis) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = work_path("not_opus.dat");
        ASSERT_TRUE(write_bytes(path, c.bytes));
        FileReaderOpus reader(u16(path));
        expect_refused(reader);
    }
}

}
}
