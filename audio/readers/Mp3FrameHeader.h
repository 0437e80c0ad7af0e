#pragma once
// MPEG audio frame headers (ISO/IEC 11172-3 and 13818-3, with MPEG-2.5):
// the four bytes that start every frame, decoded into what the MP3 reader
// and decoder need.

#include <cstdint>
#include <optional>
#include <span>

namespace tonaro {

struct FrameHeader {
    int32_t version { 0 }; // 1 = MPEG-1, 2 = MPEG-2, 3 = MPEG-2.5
    int32_t layer { 0 }; // 1, 2 or 3
    int32_t channels { 0 };
    int32_t sample_rate { 0 };
    int32_t kbps { 0 };
    int32_t frame_length { 0 }; // bytes, header included
    int32_t samples { 0 }; // per channel
};
static_assert(sizeof(FrameHeader) == 7 * sizeof(int32_t));

// The frame header in the first four bytes, or nothing when they are not a
// header this program decodes (free format included). Needs 4 bytes.
std::optional<FrameHeader> parse_header(std::span<const uint8_t> bytes);
// Whether two headers can belong to one stream: same version, layer,
// sample rate, samples per frame and channels (bitrates may differ).
bool same_stream(const FrameHeader& a, const FrameHeader& b);

// The lowest and highest bitrate (kbit/s) the header's version and layer
// can state; a stream's mean bitrate lies between them.
struct BitrateRange {
    int32_t lowest { 0 };
    int32_t highest { 0 };
};
BitrateRange bitrate_range(const FrameHeader& header);

}
