#include "pelmo/platform/draw/ImageSize.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace pelmo::platform {

namespace {

// Reads at fixed offsets of a byte span; every read checks its bounds.
class HeaderBytes {
public:
    HeaderBytes(const uint8_t* data, size_t size)
        : m_data(data)
        , m_size(data ? size : 0)
    {
    }
    bool has(size_t offset, size_t count) const { return offset <= m_size && count <= m_size - offset; }
    bool starts_with(const char* magic) const
    {
        size_t n = std::strlen(magic);
        return has(0, n) && std::memcmp(m_data, magic, n) == 0;
    }
    std::optional<uint32_t> u8(size_t at) const
    {
        return has(at, 1) ? std::optional<uint32_t>(m_data[at]) : std::nullopt;
    }
    std::optional<uint32_t> u16_le(size_t at) const
    {
        return has(at, 2) ? std::optional<uint32_t>(m_data[at] | (m_data[at + 1] << 8)) : std::nullopt;
    }
    std::optional<uint32_t> u16_be(size_t at) const
    {
        return has(at, 2) ? std::optional<uint32_t>((m_data[at] << 8) | m_data[at + 1]) : std::nullopt;
    }
    std::optional<uint32_t> u32_le(size_t at) const
    {
        if (!has(at, 4))
            return std::nullopt;
        return uint32_t(m_data[at]) | (uint32_t(m_data[at + 1]) << 8) | (uint32_t(m_data[at + 2]) << 16)
            | (uint32_t(m_data[at + 3]) << 24);
    }
    size_t size() const { return m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
};

std::optional<ImageHeader> bmp_header(const HeaderBytes& in)
{
    // File header (14 bytes), then the information header whose first field
    // is its own size: 12 for the old core header with 16-bit sides.
    auto header_size = in.u32_le(14);
    if (!header_size)
        return std::nullopt;
    if (*header_size == 12) {
        auto w = in.u16_le(18), h = in.u16_le(20);
        if (!w || !h)
            return std::nullopt;
        return ImageHeader { ImageFormat::Bmp, { int(*w), int(*h) } };
    }
    auto w = in.u32_le(18), h = in.u32_le(22);
    if (!w || !h)
        return std::nullopt;
    // A negative height means rows top to bottom; its size is the magnitude.
    const long long height = std::min<long long>(std::llabs((long long)int32_t(*h)), INT32_MAX);
    return ImageHeader { ImageFormat::Bmp, { int32_t(*w), int(height) } };
}

std::optional<ImageHeader> gif_header(const HeaderBytes& in)
{
    // "GIF87a"/"GIF89a", the logical screen (width, height, flags, two more
    // bytes), the optional global colour table, then extension blocks (0x21,
    // label, sub-blocks ending in an empty one) up to the first image
    // descriptor (0x2C, left, top, width, height). The decoder allocates for
    // the larger of screen and first image.
    auto w = in.u16_le(6), h = in.u16_le(8), flags = in.u8(10);
    if (!w || !h || !flags)
        return std::nullopt;
    size_t at = 13;
    if (*flags & 0x80)
        at += 3 * (size_t(2) << (*flags & 7));
    while (true) {
        auto block = in.u8(at);
        if (!block)
            return std::nullopt;
        if (*block == 0x2C) {
            auto iw = in.u16_le(at + 5), ih = in.u16_le(at + 7);
            if (!iw || !ih)
                return std::nullopt;
            return ImageHeader { ImageFormat::Gif, { int(std::max(*w, *iw)), int(std::max(*h, *ih)) } };
        }
        if (*block != 0x21)
            return std::nullopt;
        at += 2;
        while (true) {
            auto length = in.u8(at);
            if (!length)
                return std::nullopt;
            at += 1 + *length;
            if (*length == 0)
                break;
        }
    }
}

std::optional<ImageHeader> jpeg_header(const HeaderBytes& in)
{
    // Markers after SOI: FF, code, 16-bit big-endian length (which counts
    // itself). A start-of-frame (C0..CF except C4, C8, CC) holds precision,
    // height and width.
    size_t at = 2;
    while (in.has(at, 4)) {
        if (*in.u8(at) != 0xFF)
            return std::nullopt;
        const uint32_t code = *in.u8(at + 1);
        if (code == 0xFF) {
            ++at; // fill byte
            continue;
        }
        const uint32_t length = *in.u16_be(at + 2);
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame) {
            auto h = in.u16_be(at + 5), w = in.u16_be(at + 7);
            if (!w || !h)
                return std::nullopt;
            return ImageHeader { ImageFormat::Jpeg, { int(*w), int(*h) } };
        }
        if (length < 2)
            return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

}

std::optional<ImageHeader> read_image_header(const uint8_t* data, size_t size)
{
    HeaderBytes in(data, size);
    if (in.starts_with("BM"))
        return bmp_header(in);
    if (in.starts_with("GIF87a") || in.starts_with("GIF89a"))
        return gif_header(in);
    if (in.starts_with("\xFF\xD8"))
        return jpeg_header(in);
    return std::nullopt;
}

}
