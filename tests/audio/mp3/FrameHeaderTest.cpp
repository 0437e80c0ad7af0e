// Frame headers against the tables and length formulas of ISO/IEC 11172-3
// and 13818-3 (and the MPEG-2.5 extension).

#include "audio/readers/FileReaderMP3.h"

#include <gtest/gtest.h>

#include <array>

namespace tonaro {
namespace {

// Each case pairs four header bytes with the FrameHeader the parser must return; `expected` is
// filled in the field order the comment above the table gives.
struct HeaderCase {
    const char* name;
    std::array<uint8_t, 4> bytes;
    FrameHeader expected;
};

// version, layer, channels, rate, kbps, length, samples
const HeaderCase valid_headers[] = {
    { "MPEG-1 L3 128k 44.1k stereo", { 0xFF, 0xFB, 0x90, 0x00 }, { 1, 3, 2, 44100, 128, 417, 1152 } },
    { "MPEG-1 L3 128k 44.1k padded", { 0xFF, 0xFB, 0x92, 0x00 }, { 1, 3, 2, 44100, 128, 418, 1152 } },
    { "MPEG-1 L3 320k 48k mono", { 0xFF, 0xFB, 0xE4, 0xC0 }, { 1, 3, 1, 48000, 320, 960, 1152 } },
    { "MPEG-1 L3 32k 32k joint", { 0xFF, 0xFB, 0x18, 0x40 }, { 1, 3, 2, 32000, 32, 144, 1152 } },
    { "MPEG-1 L2 384k 32k (largest)", { 0xFF, 0xFD, 0xEA, 0x00 }, { 1, 2, 2, 32000, 384, 1729, 1152 } },
    { "MPEG-1 L1 448k 32k", { 0xFF, 0xFF, 0xEA, 0x00 }, { 1, 1, 2, 32000, 448, 676, 384 } },
    { "MPEG-1 L1 32k 44.1k", { 0xFF, 0xFF, 0x10, 0x00 }, { 1, 1, 2, 44100, 32, 32, 384 } },
    { "MPEG-2 L3 64k 22.05k", { 0xFF, 0xF3, 0x80, 0x00 }, { 2, 3, 2, 22050, 64, 208, 576 } },
    { "MPEG-2 L2 64k 22.05k uses the 1152 formula", { 0xFF, 0xF5, 0x80, 0x00 },
        { 2, 2, 2, 22050, 64, 417, 1152 } },
    { "MPEG-2 L1 256k 16k", { 0xFF, 0xF7, 0xE8, 0xC0 }, { 2, 1, 1, 16000, 256, 768, 384 } },
    { "MPEG-2.5 L3 32k 8k mono", { 0xFF, 0xE3, 0x48, 0xC0 }, { 3, 3, 1, 8000, 32, 288, 576 } },
    { "MPEG-2.5 L3 8k 11.025k", { 0xFF, 0xE3, 0x10, 0x00 }, { 3, 3, 2, 11025, 8, 52, 576 } },
    { "MPEG-2.5 L3 160k 12k", { 0xFF, 0xE3, 0xE4, 0x00 }, { 3, 3, 2, 12000, 160, 960, 576 } },
};

// The lengths follow the standard's formulas: for MPEG-1 Layer III, 144 × 128000 / 44100 = 417.9,
// cut to 417 bytes, and the padding bit makes it 418; MPEG-2 Layer III uses 72, so 72 × 64000 /
// 22050 gives 208.
TEST(FrameHeader, ParsesTheStandardTables)
{
    // SCOPED_TRACE names the case, and each field is checked on its own, so a failure shows which
    // table entry went wrong.
    for (const HeaderCase& c : valid_headers) {
        SCOPED_TRACE(c.name);
        std::optional<FrameHeader> h = parse_header(c.bytes);
        ASSERT_TRUE(h.has_value());
        EXPECT_EQ(h->version, c.expected.version);
        EXPECT_EQ(h->layer, c.expected.layer);
        EXPECT_EQ(h->channels, c.expected.channels);
        EXPECT_EQ(h->sample_rate, c.expected.sample_rate);
        EXPECT_EQ(h->kbps, c.expected.kbps);
        EXPECT_EQ(h->frame_length, c.expected.frame_length);
        EXPECT_EQ(h->samples, c.expected.samples);
    }
}

// Most entries alter one byte of the first valid header. A free-format bitrate is refused as well,
// because no frame length can be taken from the tables for it.
TEST(FrameHeader, RejectsWhatIsNotADecodableHeader)
{
    const std::pair<const char*, std::array<uint8_t, 4>> rejected[] = {
        { "sync incomplete", { 0xFF, 0xDB, 0x90, 0x00 } },
        { "no sync", { 0x7F, 0xFB, 0x90, 0x00 } },
        { "reserved layer", { 0xFF, 0xF9, 0x90, 0x00 } },
        { "free format bitrate", { 0xFF, 0xFB, 0x00, 0x00 } },
        { "forbidden bitrate", { 0xFF, 0xFB, 0xF0, 0x00 } },
        { "reserved sample rate", { 0xFF, 0xFB, 0x9C, 0x00 } },
        { "ID3 tag", { 'I', 'D', '3', 0x04 } },
    };
    // parse_header must return no value for each entry, not a header with odd fields.
    for (const auto& [name, bytes] : rejected) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(parse_header(bytes).has_value());
    }
}

// The first three bytes of a valid header, and an empty span, both give no header.
TEST(FrameHeader, NeedsFourBytes)
{
    const uint8_t bytes[] = { 0xFF, 0xFB, 0x90 };
    EXPECT_FALSE(parse_header(std::span<const uint8_t>(bytes, 3)).has_value());
    EXPECT_FALSE(parse_header(std::span<const uint8_t>()).has_value());
}

}
}
