#include "audio/readers/Mp3TagFrame.h"

#include <algorithm>
#include <cstring>

namespace tonaro {

namespace {

constexpr size_t header_bytes = 4;
constexpr size_t crc_bytes = 2;
// "VBRI" sits 32 bytes after the header whatever the channel mode.
constexpr size_t vbri_offset = header_bytes + 32;

// Layer III side information (ISO/IEC 11172-3 2.4.1.7, 13818-3 2.4.1.7):
// 17 or 32 bytes for MPEG-1 (single channel or not), 9 or 17 bytes for
// the low sampling frequencies of MPEG-2 and MPEG-2.5.
size_t side_info_bytes(const FrameHeader& header)
{
    if (header.version == 1)
        return header.channels == 1 ? 17 : 32;
    return header.channels == 1 ? 9 : 17;
}

// A big-endian field of the frame, or nothing when the frame ends first.
class FieldReader {
public:
    FieldReader(std::span<const uint8_t> frame, size_t at)
        : m_frame(frame)
        , m_at(at)
    {
    }
    std::optional<uint32_t> u32()
    {
        if (m_at > m_frame.size() || m_frame.size() - m_at < 4)
            return std::nullopt;
        const uint8_t* p = m_frame.data() + m_at;
        m_at += 4;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }
    void skip(size_t n) { m_at += n; }

private:
    std::span<const uint8_t> m_frame;
    size_t m_at;
};

bool marker_at(std::span<const uint8_t> frame, size_t at, const char (&marker)[5])
{
    return at <= frame.size() && frame.size() - at >= 4 && std::memcmp(frame.data() + at, marker, 4) == 0;
}

}

std::optional<Mp3TagFrame> parse_tag_frame(const FrameHeader& header, std::span<const uint8_t> frame)
{
    frame = frame.first(std::min(frame.size(), size_t(std::max(header.frame_length, 0))));
    if (header.layer != 3 || frame.size() < header_bytes)
        return std::nullopt;

    // "Xing" and "Info" follow the side information. The side information
    // itself follows a 16-bit CRC when the protection bit is clear, but
    // LAME places the marker as if there were none: both places count.
    const size_t plain = header_bytes + side_info_bytes(header);
    const bool has_crc = (frame[1] & 1) == 0;
    for (size_t at : { plain, has_crc ? plain + crc_bytes : plain }) {
        if (!marker_at(frame, at, "Xing") && !marker_at(frame, at, "Info"))
            continue;
        Mp3TagFrame tag;
        tag.kind = frame[at] == 'X' ? Mp3TagFrame::Kind::Xing : Mp3TagFrame::Kind::Info;
        FieldReader fields(frame, at + 4);
        const uint32_t flags = fields.u32().value_or(0);
        if (flags & 1)
            tag.frames = fields.u32();
        if (flags & 2)
            tag.bytes = fields.u32();
        return tag;
    }
    if (marker_at(frame, vbri_offset, "VBRI")) {
        Mp3TagFrame tag;
        tag.kind = Mp3TagFrame::Kind::Vbri;
        FieldReader fields(frame, vbri_offset + 4);
        fields.skip(6); // version, delay, quality
        tag.bytes = fields.u32();
        tag.frames = tag.bytes ? fields.u32() : std::nullopt;
        return tag;
    }
    return std::nullopt;
}

}
