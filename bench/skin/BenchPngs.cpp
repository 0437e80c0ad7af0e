/*
 * Builds test PNGs in memory with libpng and decodes them back to RGBA with libpng. make_png fills
 * a Picture with a seeded gradient plus noise, and encode writes it through a callback that
 * appends to a byte vector. libpng_decode reads the bytes through an Input cursor and converts
 * every format to 8-bit RGBA. Any libpng error jumps back to the setjmp in each function, which
 * leaves an empty output or returns 0.
 */
#include "BenchPngs.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <random>

namespace bench {

namespace {

// Write callback: the io pointer is the output vector that png_set_write_fn registered.
void write_to_vector(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) { }

struct Input {
    const std::vector<uint8_t>* bytes;
    size_t offset;
};

// Read callback: on too few bytes, png_error jumps back to the setjmp in libpng_decode, which then
// returns 0.
void read_from_vector(png_structp png, png_bytep out, png_size_t length)
{
    auto* in = static_cast<Input*>(png_get_io_ptr(png));
    if (in->offset + length > in->bytes->size())
        png_error(png, "short");
    std::memcpy(out, in->bytes->data() + in->offset, length);
    in->offset += length;
}

}

namespace {

// channels gives the row stride and must match color_type: 4 for RGBA, 3 for RGB, otherwise 1
// (palette or gray).
struct Picture {
    int width, height, color_type, channels;
    bool interlaced;
    std::vector<uint8_t> pixels;
};

// libpng's writer with every filter; the picture is only read after setjmp.
void encode(const Picture& p, std::vector<uint8_t>& out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return;
    }
    png_set_write_fn(png, &out, write_to_vector, flush_nothing);
    png_set_IHDR(png, info, p.width, p.height, 8, p.color_type,
        p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    for (int i = 0; i < 256; ++i)
        palette[i] = { png_byte(i), png_byte(255 - i), png_byte(i / 2) };
    // Only palette pictures get the PLTE chunk. Entry i is (i, 255 - i, i / 2).
    if (p.color_type == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(png, info, palette, 256);
    png_set_filter(png, 0, PNG_ALL_FILTERS);
    png_write_info(png, info);
    std::vector<png_bytep> rows(p.height);
    // Rows point into pixels with a stride of width * channels; for example, an RGB picture 10
    // wide has 30 bytes a row.
    for (int y = 0; y < p.height; ++y)
        rows[y] = const_cast<png_bytep>(p.pixels.data()) + size_t(y) * p.width * p.channels;
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
}

}

std::vector<uint8_t> make_png(int width, int height, int color_type, bool interlaced, unsigned seed)
{
    std::mt19937 rng(seed);
    Picture p { width, height, color_type,
        color_type == PNG_COLOR_TYPE_RGBA      ? 4
            : color_type == PNG_COLOR_TYPE_RGB ? 3
                                               : 1,
        interlaced, {} };
    p.pixels.resize(size_t(width) * height * p.channels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < p.channels; ++c) {
                // Example: x = 10, y = 4, c = 0 gives (10 + 12) / 2 = 11, plus noise of 0 to 8.
                // Values above 255 wrap in uint8_t, and the same seed gives the same bytes.
                int v = (x * (c + 1) + y * (3 - c)) / 2 + int(rng() % 9);
                p.pixels[(size_t(y) * width + x) * p.channels + c] = uint8_t(v);
            }
        }
    }
    std::vector<uint8_t> out;
    encode(p, out);
    return out;
}

size_t libpng_decode(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& rgba)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Input input { &bytes, 0 };
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return 0;
    }
    png_set_read_fn(png, &input, read_from_vector);
    png_read_info(png, info);
    // These steps turn every input into 8-bit RGBA with opaque alpha, so rgba holds w * h * 4
    // bytes once png_read_update_info has run.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // With this call, png_read_image deinterlaces Adam7 into full rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    uint32_t w = png_get_image_width(png, info);
    uint32_t h = png_get_image_height(png, info);
    rgba.resize(size_t(w) * h * 4);
    std::vector<png_bytep> rows(h);
    for (uint32_t y = 0; y < h; ++y)
        rows[y] = rgba.data() + size_t(y) * w * 4;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    return size_t(w) * h;
}

}
