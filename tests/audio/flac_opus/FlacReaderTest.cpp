// FLAC files made by flac, decoded by our reader and by flac -d: FLAC is
// lossless, so the PCM must be equal sample for sample (8- and 24-bit
// streams after the same rounding to 16 bits), whole and after any seek.

#include "audio/flac_opus/FlacOpusFixtures.h"
#include "audio/readers/FileReaderFLAC.h"
#include "audio/support/ReaderChecks.h"

#include <gtest/gtest.h>

namespace tonaro {
namespace {

using namespace tonaro::test;

// One fixture: the signal that flac encodes, and whether STREAMINFO's length is cleared
// afterwards. Its name keys both the work files and the caches in make_case and reference_of.
struct FlacCase {
    const char* name;
    SignalSpec signal;
    bool unknown_length; // STREAMINFO's sample count zeroed, as a piped encoder leaves it
};

// Covers 16, 24 and 8 bits, mono and stereo, and a stream whose length the reader must find on its
// own. SeekLandsOnTheExactFrame picks entries 0 and 3 by index, so this order matters.
const FlacCase flac_cases[] = {
    { "flac_stereo44", { 44100, 2, 16, 3.0 }, false },
    { "flac_mono48_24bit", { 48000, 1, 24, 2.0 }, false },
    { "flac_mono22_8bit", { 22050, 1, 8, 2.0 }, false },
    { "flac_stereo44_unknown_length", { 44100, 2, 16, 3.0 }, true },
};

// STREAMINFO follows "fLaC" and its 4-byte block header; its 36-bit total
// sample count is the low nibble of data byte 13 and bytes 14 to 17.
void forget_length(std::vector<uint8_t>& flac)
{
    // Byte 25 is the last one cleared, so 26 bytes are needed. A failed ASSERT returns from this
    // function only, and make_case then writes the bytes back unchanged.
    ASSERT_GT(flac.size(), 26u);
    ASSERT_EQ(std::string(flac.begin(), flac.begin() + 4), "fLaC");
    // Data byte 13 is at offset 8 + 13 = 21 (4 marker bytes, then 4 header bytes). Its high nibble
    // belongs to the fields before the count and is kept.
    flac[8 + 13] &= 0xF0;
    // Bytes 22 to 25 are zeroed, so the count reads 0, which STREAMINFO uses for an unknown
    // length.
    std::fill(flac.begin() + 8 + 14, flac.begin() + 8 + 18, uint8_t(0));
}

// Encodes each case once per run: later calls get the cached path, so the length is cleared only
// on the first call.
std::string make_case(const FlacCase& c)
{
    static std::map<std::string, std::string> made;
    if (made.count(c.name))
        return made[c.name];
    std::string path = make_flac(c.name, c.signal);
    if (c.unknown_length) {
        std::vector<uint8_t> bytes = read_bytes(path);
        forget_length(bytes);
        EXPECT_TRUE(write_bytes(path, bytes));
    }
    made[c.name] = path;
    return path;
}

// Caches flac -d's PCM per case name. It decodes the file as made_case left it, so for the
// unknown-length case flac reads the file with its count cleared.
const Pcm& reference_of(const FlacCase& c)
{
    static std::map<std::string, Pcm> decoded;
    auto it = decoded.find(c.name);
    if (it == decoded.end())
        it = decoded.emplace(c.name, flac_reference(make_case(c), c.signal.channels, c.signal.rate)).first;
    return it->second;
}

// Each case is opened through open_media, and its format, length, bit rate and whole decode are
// checked against flac -d.
TEST(FlacReader, DecodesBitExactlyLikeFlac)
{
    for (const FlacCase& c : flac_cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MediaFile> media = open_media(u16(make_case(c)));
        ASSERT_TRUE(media);
        EXPECT_EQ(media->type_name(), u"FLAC");
        MediaControl& control = media->control();
        EXPECT_EQ(&media->source(), dynamic_cast<DataSource*>(&control)); // no decoder behind it
        EXPECT_EQ(control.rate(), c.signal.rate);
        EXPECT_EQ(control.channels(), c.signal.channels);
        EXPECT_EQ(control.bits(), 16);
        EXPECT_DOUBLE_EQ(control.units_per_second(), c.signal.rate);
        const Pcm& reference = reference_of(c);
        // 3 s at 44100 Hz is 132300 frames. The unknown-length case must give the same size, so
        // the reader has to find the length without STREAMINFO's count.
        const size_t frames = size_t(c.signal.seconds * c.signal.rate);
        ASSERT_EQ(reference.frames(), frames);
        EXPECT_EQ(control.size(), int32_t(frames));
        // Lossless: between a tenth and the whole of the PCM's bit rate.
        const double pcm_bitrate = double(c.signal.rate) * c.signal.channels * c.signal.bits;
        // For flac_stereo44, 44100 × 2 × 16 = 1411200 bit/s, so the bit rate must lie between
        // 141120 and 1411200.
        EXPECT_GT(control.bitrate(), pcm_bitrate / 10);
        EXPECT_LT(control.bitrate(), pcm_bitrate);

        const Pcm ours = decode_all(*media, 3000);
        EXPECT_EQ(ours.rate, c.signal.rate);
        EXPECT_EQ(ours.channels, c.signal.channels);
        EXPECT_EQ(ours.frames(), frames);
        // Comparing whole vectors checks the length and every sample.
        EXPECT_TRUE(ours.samples == reference.samples);
        EXPECT_TRUE(control.is_end());
        EXPECT_EQ(control.position(), control.size());
    }
}

TEST(FlacReader, SeekLandsOnTheExactFrame)
{
    // Only the two 44.1 kHz stereo cases are used, so fixed targets such as 2 × 44100 + 17 = 88217
    // lie inside their 132300 frames. One of the two has no stored length.
    for (const FlacCase& c : { flac_cases[0], flac_cases[3] }) {
        SCOPED_TRACE(c.name);
        const Pcm& reference = reference_of(c);
        FileReaderFLAC reader(u16(make_case(c)));
        ASSERT_TRUE(reader.is_open());
        const int32_t size = reader.size();
        const int ch = c.signal.channels;
        // Frame starts and middles (flac's frames are 4096 long), both ends,
        // backwards and forwards.
        for (int32_t target : { 44100 + 1234, 4096, 1, 4095, size - 1, 0, 2 * 44100 + 17 }) {
            SCOPED_TRACE(target);
            reader.seek(target);
            EXPECT_EQ(reader.position(), target);
            EXPECT_FALSE(reader.is_end());
            const std::vector<int16_t> rest = as_s16(drain(reader, 5000));
            // From target 45334 the rest is 132300 − 45334 = 86966 frames, or 173932 samples.
            // These must equal the reference from sample 2 × 45334 on. Each target drains to the
            // end, so the next seek starts from there.
            ASSERT_EQ(rest.size(), size_t(size - target) * size_t(ch));
            EXPECT_TRUE(std::equal(rest.begin(), rest.end(), reference.samples.begin() + long(target) * ch));
            EXPECT_TRUE(reader.is_end());
        }
        // Targets outside land on the nearest end.
        expect_outside_seeks_land_on_the_ends(reader, size);
        // After the outside seeks, the next frames read must be the reference's first ones.
        const std::vector<int16_t> first = as_s16(drain(reader, 100, nullptr, 1));
        EXPECT_TRUE(std::equal(first.begin(), first.end(), reference.samples.begin()));
    }
}

TEST(FlacReader, ReadHandsOutPartOfAFrameAndKeepsTheRest)
{
    FileReaderFLAC reader(u16(make_case(flac_cases[0])));
    ASSERT_TRUE(reader.is_open());
    Chunk first = reader.read(500);
    EXPECT_EQ(first.frames(), 500);
    EXPECT_EQ(reader.position(), 500);
    EXPECT_EQ(first.channels, 2);
    EXPECT_EQ(first.bits, 16);
    EXPECT_EQ(first.rate, 44100);
    // The rest of the same 4096-frame FLAC frame, and no more.
    Chunk rest = reader.read(100000);
    // The second read asks for 100000 frames but stops where the 4096-frame block decoded for the
    // first read ends: 4096 − 500 = 3596 frames.
    EXPECT_EQ(rest.frames(), 4096 - 500);
    EXPECT_EQ(reader.position(), 4096);
}

TEST(FlacReader, PumpPushesExactlyTheFramesAsked)
{
    FileReaderFLAC reader(u16(make_case(flac_cases[0])));
    CollectingSink sink;
    connect(reader, &sink);
    ASSERT_TRUE(reader.pump(500));
    ASSERT_TRUE(reader.pump(5000)); // across a frame boundary
    // 500 + 5000 = 5500 frames of 4 bytes each (2 channels × 16 bits) makes 22000 bytes.
    EXPECT_EQ(sink.bytes.size(), size_t(5500) * 4);
    EXPECT_EQ(reader.position(), 5500);
    // A request past the end returns false yet still pushes the rest: 132300 frames, 529200 bytes
    // in all.
    EXPECT_FALSE(reader.pump(100000000));
    EXPECT_TRUE(reader.is_end());
    EXPECT_EQ(sink.bytes.size(), size_t(3 * 44100) * 4);
}

TEST(FlacReader, DamagedFramesLeaveTheRestInPlace)
{
    const FlacCase& c = flac_cases[0];
    const Pcm& reference = reference_of(c);
    const std::vector<uint8_t> intact = read_bytes(make_case(c));
    // Garbage in the middle of two frames: each fails its CRC and is lost
    // (or comes out silent); everything else stays at its own position.
    std::vector<uint8_t> damaged = intact;
    // Flips 24 bytes at a third and at two thirds of the file. XOR with 0x5A changes every byte it
    // touches.
    for (size_t at : { damaged.size() / 3, damaged.size() * 2 / 3 })
        for (size_t i = at; i < at + 24; ++i)
            damaged[i] ^= 0x5A;
    const std::string path = work_path("flac_damaged.flac");
    ASSERT_TRUE(write_bytes(path, damaged));
    std::unique_ptr<MediaFile> media = open_media(u16(path));
    ASSERT_TRUE(media);
    // Chunks are placed by their reported position, so a lost frame shows as a gap instead of
    // shifting the audio after it.
    const Timeline t = decode_on_timeline(*media, 2);
    EXPECT_FALSE(t.out_of_order);
    EXPECT_LE(t.delivered, reference.frames());
    size_t placed = 0, wrong = 0;
    for (size_t frame = 0; frame < t.placed.size(); ++frame) {
        if (!t.placed[frame])
            continue;
        ++placed;
        // A frame that is zero in both channels is not compared, since a damaged frame may come
        // out silent.
        const bool silent = t.samples[2 * frame] == 0 && t.samples[2 * frame + 1] == 0;
        if (!silent
            && (t.samples[2 * frame] != reference.samples[2 * frame]
                || t.samples[2 * frame + 1] != reference.samples[2 * frame + 1]))
            ++wrong;
    }
    EXPECT_EQ(wrong, 0u);
    // At most the two damaged frames (and a neighbour each) are missing.
    EXPECT_GE(placed, reference.frames() - 4 * 4096);
    EXPECT_TRUE(media->control().is_end());
}

TEST(FlacReader, OpensBehindAnId3v2Tag)
{
    const FlacCase& c = flac_cases[0];
    // The size bytes hold 7 bits each, so 0,0,2,0 is 2 × 128 = 256.
    std::vector<uint8_t> bytes = { 'I', 'D', '3', 4, 0, 0, 0, 0, 2, 0 }; // 256 bytes of tag follow
    bytes.resize(bytes.size() + 256, 0);
    const std::vector<uint8_t> flac = read_bytes(make_case(c));
    bytes.insert(bytes.end(), flac.begin(), flac.end());
    const std::string path = work_path("flac_with_id3.dat");
    ASSERT_TRUE(write_bytes(path, bytes));
    std::unique_ptr<MediaFile> media = open_media(u16(path));
    ASSERT_TRUE(media);
    EXPECT_EQ(media->type_name(), u"FLAC");
    EXPECT_TRUE(decode_all(*media).samples == reference_of(c).samples);
}

// FileReaderFLAC itself must refuse each input: an empty file, a marker alone, a marker followed
// by a frame header instead of metadata, frames without the marker, and a WAV.
TEST(FlacReader, TakesOnlyNativeFlacStreams)
{
    const std::vector<uint8_t> flac = read_bytes(make_case(flac_cases[0]));
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        { "empty", {} },
        { "marker only", { 'f', 'L', 'a', 'C' } },
        { "marker and garbage", { 'f', 'L', 'a', 'C', 0xFF, 0xF8, 0x12, 0x34, 0x00, 0x00, 0x00, 0x22 } },
        { "frames without the marker", std::vector<uint8_t>(flac.begin() + 4, flac.end()) },
        { "a WAV", read_bytes(signal_wav("flac_stereo44", flac_cases[0].signal)) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reuses the same file name, overwritten each time.
        const std::string path = work_path("not_flac.dat");
        ASSERT_TRUE(write_bytes(path, c.bytes));
        FileReaderFLAC reader(u16(path));
        expect_refused(reader);
    }
}

TEST(FlacReader, StreamStartsAfterAnId3v2Tag)
{
    const struct {
        const char* name;
        std::vector<uint8_t> head;
        uint64_t start;
    } cases[] = {
        { "no tag", { 'f', 'L', 'a', 'C', 0, 0, 0, 0x22, 0, 0 }, 0 },
        { "tag", { 'I', 'D', '3', 3, 0, 0x00, 0, 0, 1, 0x7F }, 10 + 255 },
        { "tag with footer", { 'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 5 }, 10 + 5 + 10 },
        { "largest size", { 'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F }, 10 + 0x0FFFFFFF },
        { "size not 7-bit", { 'I', 'D', '3', 4, 0, 0, 0, 0, 0x80, 0 }, 0 },
        { "short", { 'I', 'D', '3', 4, 0 }, 0 },
    };
    // Size bytes hold 7 bits each: 0,0,1,0x7F is 128 + 127 = 255, plus the 10-byte header. Flag
    // 0x10 adds a 10-byte footer, giving 10 + 5 + 10. Four 0x7F bytes give 2^28 − 1. A size byte
    // with its top bit set, a head shorter than 10 bytes, or a bare fLaC gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(FileReaderFLAC::stream_start(c.head), c.start) << c.name;
}

TEST(FlacReader, SamplesOfEveryWidthBecomeSixteenBits)
{
    const struct {
        int32_t sample;
        unsigned bits;
        int16_t expected;
    } cases[] = {
        { 0, 16, 0 },
        { -32768, 16, -32768 },
        { 32767, 16, 32767 },
        { 127, 8, 32512 },
        { -128, 8, -32768 },
        { -8, 4, -32768 },
        { 7, 4, 28672 },
        { 0x7FFFFF, 24, 32767 }, // rounds up past full scale: clamped
        { -0x800000, 24, -32768 },
        { 0x17F, 24, 1 }, // 1.498 steps
        { 0x180, 24, 2 }, // 1.5 steps rounds up
        { -0x180, 24, -1 }, // -1.5 steps rounds up too
        { -0x181, 24, -2 },
        { 0x7FFF8000, 32, 32767 },
        { int32_t(0x80000000), 32, -32768 },
        { 0x00010000, 32, 1 },
    };
    // Narrower samples are shifted up to 16 bits: 127 at 8 bits becomes 127 × 256 = 32512, and 7
    // at 4 bits becomes 7 × 4096 = 28672. Wider samples are divided with halves rounded up: 0x180
    // / 256 = 1.5 gives 2, and −1.5 gives −1. 0x7FFFFF / 256 ≈ 32767.996 rounds to 32768 and is
    // clamped to 32767; 0x7FFF8000 / 65536 = 32767.5 is clamped the same way.
    for (const auto& c : cases)
        EXPECT_EQ(FileReaderFLAC::to_16_bits(c.sample, c.bits), c.expected)
            << c.sample << " of " << c.bits << " bits";
}

}
}
