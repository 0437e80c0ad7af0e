#pragma once
// The scanline stage of the PNG decoder: takes the inflated image data in
// pieces of any size, splits it into rows (per Adam7 pass when interlaced),
// undoes the row filters and converts each pixel into the RGBA output.
// Only two rows (the current and the previous of the same pass) are held.

#include "pelmo/skin/PngDecoder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelmo {

struct PngHeader {
    uint32_t width { 0 };
    uint32_t height { 0 };
    uint8_t bit_depth { 0 };
    uint8_t color_type { 0 };
    uint8_t compression { 0 };
    uint8_t filter { 0 };
    uint8_t interlace { 0 };
};

struct PngPalette {
    struct Entry {
        uint8_t red { 0 }, green { 0 }, blue { 0 };
    };
    std::array<Entry, 256> colors {};
    size_t count { 0 };
};

struct PngTransparency {
    bool has_key { false }; // a grey value (type 0) or an RGB triple (type 2)
    uint16_t grey { 0 };
    uint16_t red { 0 }, green { 0 }, blue { 0 };
    std::array<uint8_t, 256> palette_alpha = filled_opaque(); // type 3; opaque beyond the chunk

private:
    static std::array<uint8_t, 256> filled_opaque()
    {
        std::array<uint8_t, 256> a;
        a.fill(255);
        return a;
    }
};

// Grey 1/8, RGB 8/16, palette 4/8, grey+alpha 8, RGBA 8.
bool png_format_is_supported(uint8_t color_type, uint8_t bit_depth);

class PngScanlines {
public:
    PngScanlines(const PngHeader& header, const PngPalette& palette, const PngTransparency& transparency,
        PngImage& image);

    // False when no pixel can be decoded (an unknown interlace method).
    bool is_ready() const { return m_ready; }
    // Takes the next inflated bytes; false once every row is complete.
    bool feed(const uint8_t* data, size_t length);

private:
    struct Pass {
        uint32_t x0, y0, dx, dy;
    };

    bool start_pass(size_t index);
    void finish_row();
    void unfilter_row();
    void convert_row();
    void convert_rgba8_row(uint8_t* out);
    void convert_rgb8_row(uint8_t* out);
    // Unpacks one pixel of the current row into RGBA.
    void convert_pixel(uint32_t i, uint8_t* rgba) const;

    const PngHeader& m_header;
    const PngPalette& m_palette;
    const PngTransparency& m_transparency;
    PngImage& m_image;

    bool m_ready { false };
    bool m_done { false };
    std::vector<Pass> m_passes;
    size_t m_pass { 0 };
    uint32_t m_pass_width { 0 };
    uint32_t m_pass_height { 0 };
    uint32_t m_row { 0 };
    uint32_t m_bits_per_pixel { 0 };
    size_t m_filter_step { 1 }; // bytes per complete pixel, at least 1
    size_t m_row_bytes { 0 };

    // Row state: waiting for the filter byte, then collecting the row.
    bool m_have_filter { false };
    uint8_t m_filter_type { 0 };
    size_t m_filled { 0 };
    std::vector<uint8_t> m_current;
    std::vector<uint8_t> m_previous;
};

}
