#include "audio/readers/Mp3FrameHeader.h"

namespace tonaro {

namespace {

// ISO/IEC 11172-3 (MPEG-1) and 13818-3 (MPEG-2 low sampling frequencies,
// shared by MPEG-2.5) bitrates in kbit/s, by bitrate index. Index 0 (free
// format) and 15 (forbidden) are never looked up.
constexpr int32_t mpeg1_kbps[3][16] = {
    { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0 }, // Layer I
    { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0 }, // Layer II
    { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 }, // Layer III
};
constexpr int32_t lsf_kbps[2][16] = {
    { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0 }, // Layer I
    { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 }, // Layers II, III
};
// Sample rates by version (1, 2, 2.5) and sample-rate index.
constexpr int32_t sample_rates[3][4] = {
    { 44100, 48000, 32000, 0 },
    { 22050, 24000, 16000, 0 },
    { 11025, 12000, 8000, 0 },
};

}

std::optional<FrameHeader> parse_header(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    const uint32_t h
        = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    const uint32_t layer_bits = (h >> 17) & 3;
    const uint32_t bitrate_index = (h >> 12) & 15;
    const uint32_t rate_index = (h >> 10) & 3;
    if ((h & 0xFFE00000u) != 0xFFE00000u || layer_bits == 0 || bitrate_index == 0 || bitrate_index == 15
        || rate_index == 3)
        return std::nullopt;

    FrameHeader header;
    header.version = !(h & (1u << 20)) ? 3 : (h & (1u << 19)) ? 1 : 2;
    header.layer = 4 - int32_t(layer_bits);
    header.channels = ((h >> 6) & 3) == 3 ? 1 : 2;
    header.sample_rate = sample_rates[header.version - 1][rate_index];
    header.kbps = header.version == 1 ? mpeg1_kbps[header.layer - 1][bitrate_index]
                                      : lsf_kbps[header.layer == 1 ? 0 : 1][bitrate_index];
    if (header.sample_rate == 0 || header.kbps == 0)
        return std::nullopt;

    // Frame lengths in bytes: Layer I counts 4-byte slots of 384 samples;
    // Layer II (and Layer III of MPEG-1) has 1152 samples; Layer III at the
    // low sampling frequencies has 576.
    const int32_t padding = (h >> 9) & 1;
    if (header.layer == 1) {
        header.samples = 384;
        header.frame_length = (12000 * header.kbps / header.sample_rate + padding) * 4;
    } else if (header.layer == 2 || header.version == 1) {
        header.samples = 1152;
        header.frame_length = 144000 * header.kbps / header.sample_rate + padding;
    } else {
        header.samples = 576;
        header.frame_length = 72000 * header.kbps / header.sample_rate + padding;
    }
    return header;
}

bool same_stream(const FrameHeader& a, const FrameHeader& b)
{
    return a.version == b.version && a.layer == b.layer && a.sample_rate == b.sample_rate
        && a.samples == b.samples && a.channels == b.channels;
}

BitrateRange bitrate_range(const FrameHeader& header)
{
    if (header.layer < 1 || header.layer > 3 || header.version < 1 || header.version > 3)
        return {};
    const int32_t* row
        = header.version == 1 ? mpeg1_kbps[header.layer - 1] : lsf_kbps[header.layer == 1 ? 0 : 1];
    // Index 0 (free format) and 15 (forbidden) are no bitrates.
    return { row[1], row[14] };
}

}
