/*
 * Decodes BMP bytes in two phases through one ByteReader. read_layout turns the file and
 * information headers into a Layout (size, row order, bit depth, palette or channel masks, padded
 * row stride) and checks that every declared pixel row lies inside the data. Only then are pixels
 * converted: pixel_at turns each stored pixel into 0xAARRGGBB, rows are flipped into top-down
 * order, and a last pass makes the image opaque when no alpha byte was set. `out` is assigned only
 * once everything has succeeded.
 */
#include "pelmo/platform/draw/BmpDecoder.h"

#include <array>
#include <bit>
#include <span>
#include <vector>

#include "pelmo/platform/draw/ImageSize.h"
#include "pelmo/system/ByteReader.h"

namespace pelmo::platform {

namespace {

// The 14-byte file header comes before the information header, so each field of the information
// header sits at 14 plus its own offset.
constexpr size_t file_header_size = 14;
constexpr uint32_t core_header_size = 12;
constexpr uint32_t bi_rgb = 0;
constexpr uint32_t bi_bitfields = 3;
constexpr uint32_t bi_alphabitfields = 6;

// What the headers say, checked against the bytes before any pixel is read.
struct Layout {
    int width { 0 };
    int height { 0 };
    bool top_down { false };
    uint16_t bits { 0 };
    uint32_t pixel_offset { 0 };
    size_t stride { 0 };
    std::array<uint32_t, 4> masks {}; // red, green, blue, alpha (0: none)
    std::vector<Color> palette; // for 1, 4 and 8 bits: 2^bits entries
};

// One channel of a packed pixel scaled to 0..255.
uint8_t channel(uint32_t pixel, uint32_t mask)
{
    if (mask == 0)
        return 0;
    // most is the channel's largest value. For mask 0x7C00, shift is 10 and most is 31: 31 scales
    // to (31*255+15)/31 = 255, and 16 scales to 4095/31 = 132, rounded to nearest.
    const int shift = std::countr_zero(mask);
    const uint64_t most = mask >> shift;
    return uint8_t((uint64_t((pixel & mask) >> shift) * 255 + most / 2) / most);
}

bool read_masks(const ByteReader& in, uint32_t header_size, uint32_t compression, Layout& layout)
{
    // Without masks, 16-bit pixels are 5-5-5. The 32-bit default includes an alpha mask, and
    // decode_bmp later ignores alpha that is 0 everywhere.
    if (layout.bits == 16 && compression == bi_rgb) {
        layout.masks = { 0x7C00, 0x03E0, 0x001F, 0 };
        return true;
    }
    if (layout.bits == 32 && compression == bi_rgb) {
        layout.masks = { 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000 };
        return true;
    }
    // 24-bit pixels are read directly by pixel_at and need no masks.
    if (compression == bi_rgb)
        return true;
    if ((compression != bi_bitfields && compression != bi_alphabitfields)
        || (layout.bits != 16 && layout.bits != 32))
        return false;
    // The masks follow a 40-byte header, or are its later fields.
    const size_t count = (compression == bi_alphabitfields || header_size >= 56) ? 4 : 3;
    for (size_t i = 0; i < count; ++i) {
        auto mask = in.u32_le_at(file_header_size + 40 + 4 * i);
        if (!mask)
            return false;
        layout.masks[i] = *mask;
    }
    return true;
}

bool read_palette(const ByteReader& in, size_t at, size_t entry_size, uint32_t colours_used, Layout& layout)
{
    const size_t full = size_t(1) << layout.bits;
    // A count of 0, or one above 2^bits, means a full table; an 8-bit file with 16 colours used
    // reads 16 entries.
    const size_t stored = colours_used == 0 || colours_used > full ? full : colours_used;
    // The whole stored table is checked at once, so the dereferences below always have a byte to
    // read.
    if (!in.has(at, stored * entry_size))
        return false;
    // Indices past the stored entries are black.
    layout.palette.assign(full, rgb(0, 0, 0));
    for (size_t i = 0; i < stored; ++i) {
        const size_t p = at + i * entry_size;
        // Entries are stored blue, green, red, with a fourth reserved byte when entry_size is 4.
        layout.palette[i] = rgb(*in.u8_at(p + 2), *in.u8_at(p + 1), *in.u8_at(p));
    }
    return true;
}

bool read_layout(const ByteReader& in, Layout& layout)
{
    auto signature = in.u16_le_at(0);
    auto pixel_offset = in.u32_le_at(10);
    auto header_size = in.u32_le_at(14);
    // The value is the two bytes 'B', 'M' read as a little-endian 16-bit value.
    if (!signature || *signature != ('B' | ('M' << 8)) || !pixel_offset || !header_size)
        return false;
    layout.pixel_offset = *pixel_offset;

    int64_t width = 0, height = 0;
    uint16_t planes = 0;
    uint32_t compression = bi_rgb, colours_used = 0;
    // By default the palette follows the information header. A 40-byte header with bit fields has
    // 3 or 4 masks in between, so palette_at moves by 12 or 16.
    size_t palette_at = file_header_size + *header_size, entry_size = 4;
    if (*header_size == core_header_size) {
        auto w = in.u16_le_at(18), h = in.u16_le_at(20), p = in.u16_le_at(22), b = in.u16_le_at(24);
        if (!w || !h || !p || !b)
            return false;
        width = *w, height = *h, planes = *p, layout.bits = *b;
        entry_size = 3;
    } else if (*header_size == 40 || *header_size == 52 || *header_size == 56 || *header_size == 108
        || *header_size == 124) {
        auto w = in.i32_le_at(18), h = in.i32_le_at(22);
        auto p = in.u16_le_at(26), b = in.u16_le_at(28);
        auto c = in.u32_le_at(30), used = in.u32_le_at(46);
        // colours_used is at offset 46, so all 40 header bytes must be present.
        if (!w || !h || !p || !b || !c || !used)
            return false;
        width = *w, height = *h, planes = *p, layout.bits = *b, compression = *c, colours_used = *used;
        if (*header_size == 40 && compression == bi_bitfields)
            palette_at += 12;
        if (*header_size == 40 && compression == bi_alphabitfields)
            palette_at += 16;
    } else {
        return false;
    }
    // Heights are held in int64_t, so negating the smallest 32-bit value cannot overflow.
    layout.top_down = height < 0;
    height = height < 0 ? -height : height;
    if (planes != 1 || width <= 0 || height <= 0 || width > max_image_side || height > max_image_side)
        return false;
    layout.width = int(width);
    layout.height = int(height);

    switch (layout.bits) {
    case 1:
    case 4:
    case 8:
        // Palette images are accepted only uncompressed, so run-length files are refused here.
        if (compression != bi_rgb || !read_palette(in, palette_at, entry_size, colours_used, layout))
            return false;
        break;
    case 16:
    case 24:
    case 32:
        if ((layout.bits == 24 && compression != bi_rgb)
            || !read_masks(in, *header_size, compression, layout))
            return false;
        break;
    default:
        return false;
    }
    // Rows are padded to 4 bytes; 24-bit pixels at width 5 take 120 bits, which gives (120+31)/32
    // = 4 words, or 16 bytes.
    layout.stride = ((size_t(layout.bits) * size_t(layout.width) + 31) / 32) * 4;
    // Making sure every row fits here is what lets pixel_at index rows without checks.
    return in.has(layout.pixel_offset, layout.stride * size_t(layout.height));
}

Color packed_pixel(uint32_t value, const Layout& layout)
{
    const auto& m = layout.masks;
    const uint8_t alpha = m[3] ? channel(value, m[3]) : 0xFF;
    return (Color(alpha) << 24) | (Color(channel(value, m[0])) << 16) | (Color(channel(value, m[1])) << 8)
        | channel(value, m[2]);
}

Color pixel_at(const uint8_t* row, int x, const Layout& layout)
{
    switch (layout.bits) {
    case 1:
        // In 1-bit rows the most significant bit is the leftmost pixel: x 10 reads byte 1, shifted
        // right by 5.
        return layout.palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
    case 4:
        // In 4-bit rows the high nibble is the left pixel.
        return layout.palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
    case 8:
        return layout.palette[row[x]];
    case 16:
        return packed_pixel(uint32_t(row[2 * x] | (row[2 * x + 1] << 8)), layout);
    case 24:
        return rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default: {
        const uint8_t* p = row + 4 * size_t(x);
        return packed_pixel(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16)
                | (uint32_t(p[3]) << 24),
            layout);
    }
    }
}

}

bool decode_bmp(const uint8_t* data, size_t size, Bitmap& out)
{
    if (!data)
        return false;
    ByteReader in(data, size);
    Layout layout;
    std::span<const uint8_t> pixels;
    // The seek and read_span check the same range again through the reader, and pixels covers
    // exactly the declared rows.
    if (!read_layout(in, layout) || !in.seek(layout.pixel_offset)
        || !in.read_span(layout.stride * size_t(layout.height), pixels))
        return false;
    Bitmap bitmap;
    if (!bitmap.create(layout.width, layout.height))
        return false;
    bool any_alpha = false;
    for (int stored = 0; stored < layout.height; ++stored) {
        const uint8_t* row = pixels.data() + size_t(stored) * layout.stride;
        // Bottom-up files store the last image row first.
        const int y = layout.top_down ? stored : layout.height - 1 - stored;
        Color* dest = bitmap.row(y);
        for (int x = 0; x < layout.width; ++x) {
            dest[x] = pixel_at(row, x, layout);
            any_alpha = any_alpha || alpha_of(dest[x]) != 0;
        }
    }
    // A fourth byte that is 0 everywhere is padding, not transparency.
    if (!any_alpha) {
        for (int y = 0; y < layout.height; ++y) {
            Color* row = bitmap.row(y);
            for (int x = 0; x < layout.width; ++x)
                row[x] |= 0xFF000000u;
        }
    }
    // On every earlier return `out` is left as it was.
    out = std::move(bitmap);
    return true;
}

}
