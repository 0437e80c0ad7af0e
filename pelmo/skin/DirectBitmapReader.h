#pragma once
// The direct bitmap reader: a Windows BMP file (14-byte file header, 40-byte
// information header, palette, pixel rows) read straight into a 32-bit
// bitmap, for skin archive members.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "pelmo/platform/draw/Bitmap.h"

namespace pelmo {

struct BmpFileHeader {
    static constexpr size_t Size = 14;
    uint16_t signature { 0 }; // not examined
    uint32_t file_size { 0 };
    uint32_t pixel_offset { 0 };
};
static_assert(2 + 4 + 2 + 2 + 4 == BmpFileHeader::Size);

struct BmpInfoHeader {
    static constexpr size_t Size = 40;
    uint32_t header_size { 0 };
    int32_t width { 0 };
    int32_t height { 0 }; // negative: rows top to bottom
    uint16_t planes { 0 };
    uint16_t bit_count { 0 };
    uint32_t compression { 0 };
    uint32_t image_size { 0 };
    int32_t x_pixels_per_metre { 0 };
    int32_t y_pixels_per_metre { 0 };
    uint32_t colours_used { 0 };
    uint32_t colours_important { 0 };
};
static_assert(4 + 4 + 4 + 2 + 2 + 4 + 4 + 4 + 4 + 4 + 4 == BmpInfoHeader::Size);

// Uncompressed 1, 4, 8, 16 (5-5-5), 24 and 32-bit bitmaps. Rows the bytes do
// not reach stay black. False for other kinds, impossible sizes (either side
// above 10,000 pixels) or headers cut short. `name` is for the log line.
bool read_direct_bitmap(const uint8_t* bytes, size_t length, std::u16string_view name, platform::Bitmap& out);

}
