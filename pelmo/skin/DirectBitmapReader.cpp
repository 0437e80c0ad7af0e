/*
 * Parses an uncompressed BMP held in memory into a platform bitmap. The file and information
 * headers are read field by field in little-endian order through a ByteReader, and the depth,
 * compression and sides are then checked. For 8 bits or fewer a palette is filled. Each stored row
 * is then converted pixel by pixel with pixel_of and placed bottom-up or top-down according to the
 * sign of the height. Rows the data does not fully cover are padded with zeros, so a file cut
 * short still yields a full-size bitmap.
 */
#include "pelmo/skin/DirectBitmapReader.h"

#include <algorithm>
#include <span>
#include <vector>

#include "pelmo/system/ByteReader.h"
#include "pelmo/system/Log.h"

namespace pelmo {

namespace {

// Either side above this is refused. This also keeps stride times height to at most 40,000 by
// 10,000 bytes.
constexpr int max_side = 10000;
constexpr uint32_t uncompressed = 0; // BI_RGB

bool read_file_header(ByteReader& in, BmpFileHeader& h)
{
    // Both reserved words land in this one discarded variable; they are read only to move the
    // cursor past them.
    uint16_t reserved = 0;
    return in.read_u16_le(h.signature) && in.read_u32_le(h.file_size) && in.read_u16_le(reserved)
        && in.read_u16_le(reserved) && in.read_u32_le(h.pixel_offset);
}

bool read_info_header(ByteReader& in, BmpInfoHeader& h)
{
    uint32_t width = 0, height = 0, xppm = 0, yppm = 0;
    // Sides and resolutions are read unsigned and cast to the signed fields afterwards, so a
    // stored height of 0xFFFFFF9C becomes -100 (top-down). The casts run even after a failed read,
    // but the caller uses the header only when this returns true.
    bool ok = in.read_u32_le(h.header_size) && in.read_u32_le(width) && in.read_u32_le(height)
        && in.read_u16_le(h.planes) && in.read_u16_le(h.bit_count) && in.read_u32_le(h.compression)
        && in.read_u32_le(h.image_size) && in.read_u32_le(xppm) && in.read_u32_le(yppm)
        && in.read_u32_le(h.colours_used) && in.read_u32_le(h.colours_important);
    h.width = int32_t(width);
    h.height = int32_t(height);
    h.x_pixels_per_metre = int32_t(xppm);
    h.y_pixels_per_metre = int32_t(yppm);
    return ok;
}

bool supported_depth(uint16_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// One pixel of a stored row, as 0xAARRGGBB.
platform::Color pixel_of(const uint8_t* row, int x, uint16_t bits,
    const std::vector<platform::Color>& palette)
{
    switch (bits) {
    case 1:
        // At 1 bit, pixel x is bit 7 - x % 8 of byte x / 8, so the leftmost pixel is the high bit;
        // x = 10 reads bit 5 of byte 1.
        return palette[(row[x >> 3] >> (7 - (x & 7))) & 1];
    case 4:
        // At 4 bits, an even x takes the high nibble and an odd x the low one.
        return palette[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
    case 8:
        return palette[row[x]];
    case 16: {
        // At 16 bits, a little-endian 5-5-5 word with the top bit ignored. expand repeats the top
        // bits of each 5-bit value in the low bits, so 31 gives 248 | 7 = 255 and 0 stays 0.
        unsigned v = row[2 * x] | (row[2 * x + 1] << 8);
        auto expand = [](unsigned five) { return uint8_t((five << 3) | (five >> 2)); };
        return platform::rgb(expand((v >> 10) & 31), expand((v >> 5) & 31), expand(v & 31));
    }
    case 24:
        // 24-bit pixels are stored blue, green, red.
        return platform::rgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    default: // 32: blue, green, red and the fourth byte as stored
        return platform::Color(row[4 * x]) | (platform::Color(row[4 * x + 1]) << 8)
            | (platform::Color(row[4 * x + 2]) << 16) | (platform::Color(row[4 * x + 3]) << 24);
    }
}

}

bool read_direct_bitmap(const uint8_t* bytes, size_t length, std::u16string_view name, platform::Bitmap& out)
{
    ByteReader in(bytes, length);
    BmpFileHeader file;
    BmpInfoHeader info;
    if (!read_file_header(in, file) || !read_info_header(in, info))
        return false;
    if (!supported_depth(info.bit_count) || info.compression != uncompressed)
        return false;
    const int width = info.width;
    // The height is widened before negation so that negating the most negative 32-bit height
    // cannot overflow an int.
    const long long signed_height = info.height;
    const int height = int(signed_height < 0 ? -signed_height : signed_height);
    if (width <= 0 || width > max_side || height <= 0 || height > max_side)
        return false;

    // The palette has 2^bits entries of blue, green, red, reserved; entries
    // the file does not hold stay black.
    std::vector<platform::Color> palette;
    if (info.bit_count <= 8) {
        // 2^bits entries: 2 for 1 bit, 16 for 4, 256 for 8.
        palette.assign(size_t(1) << info.bit_count, platform::rgb(0, 0, 0));
        for (auto& entry : palette) {
            std::span<const uint8_t> quad;
            // A palette cut short stops here, and the remaining entries stay black.
            if (!in.read_span(4, quad))
                break;
            entry = platform::rgb(quad[2], quad[1], quad[0]);
        }
    }
    // The pixels start at the header's offset, even when a short palette
    // (fewer colours used) puts it before the end of a full one.
    in.seek(std::min<size_t>(file.pixel_offset, length));

    // Rows are stored bottom-up unless the height is negative. Bytes beyond
    // the data (a file cut short) read as 0, as in a fresh bitmap section.
    const size_t stride = ((size_t(info.bit_count) * size_t(width) + 31) / 32) * 4;
    // Bytes for all rows. For example, width 3 at 24 bits gives a stride of (72 + 31) / 32 * 4 =
    // 12, so a height of 2 needs 24 bytes.
    const size_t storage = stride * size_t(height);
    std::span<const uint8_t> data;
    // Takes only what is left, so a short file gives a shorter span rather than a failure.
    in.read_span(std::min(storage, in.remaining()), data);
    // Logs the member name and how many pixel bytes were actually available.
    log() << u"load_zipped_image: " << name << u" - " << (unsigned long)data.size() << u"\n";

    platform::Bitmap bitmap;
    // If creation fails, out is left untouched.
    if (!bitmap.create(width, height))
        return false;
    const bool bottom_up = signed_height > 0;
    std::vector<uint8_t> partial;
    for (size_t stored = 0; stored < size_t(height); ++stored) {
        const size_t start = stored * stride;
        const uint8_t* row = nullptr;
        // A row lying wholly inside the data is read in place. Otherwise partial holds a
        // zero-filled stride with whatever tail bytes exist, so pixel_of never reads past the
        // data.
        if (start < data.size() && data.size() - start >= stride) {
            row = data.data() + start;
        } else {
            partial.assign(stride, 0);
            if (start < data.size())
                std::copy(data.begin() + std::ptrdiff_t(start), data.end(), partial.begin());
            row = partial.data();
        }
        // In a bottom-up file, stored row 0 is the bottom row: with height 4, stored 0 goes to y
        // 3.
        const int y = bottom_up ? height - 1 - int(stored) : int(stored);
        platform::Color* dest = bitmap.row(y);
        for (int x = 0; x < width; ++x)
            dest[x] = pixel_of(row, x, info.bit_count, palette);
    }
    // out is assigned only here, on success.
    out = std::move(bitmap);
    return true;
}

}
