#pragma once
// A 32-bit bitmap: the device layer's only pixel store, used for window
// surfaces, back buffers, decoded images and masks.
//
// Layout: rows top to bottom, `stride` pixels apart; each pixel is one
// uint32_t holding 0xAARRGGBB (in memory on a little-endian machine: blue,
// green, red, alpha bytes, the platform's 32-bit layout). Drawing treats the
// alpha byte as plain data: fills and lines write the colour as given (rgb()
// makes it 0xFF), text writes 0xFF, blits and raster operations carry it
// like the other bytes, and presentation ignores it.
//
// A bitmap either owns its pixels or views pixels owned elsewhere (`wrap`,
// e.g. a window surface); a view must not outlive them. Copying is not
// allowed (pixels are large); moving is.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelmo::platform {

using Color = uint32_t;

// An opaque colour from its red, green and blue parts.
constexpr Color rgb(uint8_t red, uint8_t green, uint8_t blue)
{
    return 0xFF000000u | (uint32_t(red) << 16) | (uint32_t(green) << 8) | uint32_t(blue);
}
constexpr uint8_t red_of(Color c) { return uint8_t(c >> 16); }
constexpr uint8_t green_of(Color c) { return uint8_t(c >> 8); }
constexpr uint8_t blue_of(Color c) { return uint8_t(c); }
constexpr uint8_t alpha_of(Color c) { return uint8_t(c >> 24); }
// Red, green and blue equal, alpha ignored.
constexpr bool same_rgb(Color a, Color b) { return ((a ^ b) & 0x00FFFFFFu) == 0; }

class Bitmap {
public:
    Bitmap() = default;
    // An owned bitmap filled with `fill`; an empty bitmap when either side
    // is <= 0 or the pixels cannot be allocated.
    Bitmap(int width, int height, Color fill = 0xFF000000u);
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    ~Bitmap() = default;

    // Replaces the contents by a new owned bitmap; false (and empty) when the
    // size is not positive or too large (more than 2^28 pixels).
    bool create(int width, int height, Color fill = 0xFF000000u);
    // Views pixels owned elsewhere (stride in pixels, >= width).
    static Bitmap wrap(uint32_t* pixels, int width, int height, int stride);
    // A new owned bitmap with the same pixels.
    Bitmap clone() const;
    void reset();

    bool is_valid() const { return m_pixels != nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int stride() const { return m_stride; }

    uint32_t* row(int y) { return m_pixels + size_t(y) * size_t(m_stride); }
    const uint32_t* row(int y) const { return m_pixels + size_t(y) * size_t(m_stride); }
    // Unchecked pixel access (0 <= x < width, 0 <= y < height).
    Color& at(int x, int y) { return row(y)[x]; }
    Color at(int x, int y) const { return row(y)[x]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }

    void fill(Color color);

private:
    std::vector<uint32_t> m_storage;
    uint32_t* m_pixels { nullptr };
    int m_width { 0 };
    int m_height { 0 };
    int m_stride { 0 };
};

}
