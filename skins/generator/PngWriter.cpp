/*
 * Turns a packed pixel buffer into PNG bytes and can save them to a file. encode_png tries all
 * five standard filters on each row and keeps the one with the lowest cost. It puts a filter-type
 * byte in front of each filtered row and compresses the whole stream with zlib at level 9. It then
 * wraps the result in IHDR, IDAT and IEND chunks after the signature. write_png only encodes the
 * image and writes the bytes out.
 */
#include "PngWriter.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <fstream>

namespace skinart {

namespace {

// Grey, RGB and RGBA use 1, 3 and 4 bytes per pixel at the fixed 8-bit depth. This is also how far
// back the left neighbour lies for filtering.
int channels_of(PngColour colour) { return colour == PngColour::Grey ? 1 : colour == PngColour::Rgb ? 3 : 4; }

// Writes big-endian, the byte order PNG uses for all integers.
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data)
{
    put32(out, uint32_t(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and data but not the length, so it starts at `start`.
    uLong crc = crc32(0, out.data() + start, uInt(out.size() - start));
    put32(out, uint32_t(crc));
}

int paeth(int a, int b, int c)
{
    // Returns whichever of left, above and upper-left is nearest to a+b-c, with ties going to a,
    // then b. For a=10, b=20, c=15, p is 15, so the distances are 5, 5 and 0, and c wins.
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// One row filtered by `type` (ISO/IEC 15948 filter types 0 to 4); `bpp`
// bytes per pixel, `prior` the unfiltered row above (zeros for the first).
void filter_row(int type, const uint8_t* row, const uint8_t* prior, size_t length, int bpp, uint8_t* out)
{
    for (size_t i = 0; i < length; ++i) {
        // Bytes left of the first pixel count as zero.
        int a = i >= size_t(bpp) ? row[i - bpp] : 0;
        int b = prior[i];
        int c = i >= size_t(bpp) ? prior[i - bpp] : 0;
        int predicted = type == 0 ? 0
            : type == 1           ? a
            : type == 2           ? b
            : type == 3           ? (a + b) / 2
                                  : paeth(a, b, c);
        // The subtraction wraps modulo 256, and a decoder adds the prediction back.
        out[i] = uint8_t(row[i] - predicted);
    }
}

}

std::vector<uint8_t> encode_png(int width, int height, PngColour colour, const std::vector<uint8_t>& pixels)
{
    const int bpp = channels_of(colour);
    const size_t stride = size_t(width) * bpp;
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * height);
    std::vector<uint8_t> zeros(stride, 0), trial(stride), best(stride);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = pixels.data() + y * stride;
        // Filters predict from the unfiltered row above, so this points into `pixels`, not at the
        // previous filtered output.
        const uint8_t* prior = y > 0 ? row - stride : zeros.data();
        long best_cost = -1;
        int best_type = 0;
        for (int type = 0; type <= 4; ++type) {
            filter_row(type, row, prior, stride, bpp, trial.data());
            long cost = 0;
            for (uint8_t v : trial)
                cost += v < 128 ? v : 256 - v;
            // The strict comparison keeps the lower filter type on a tie.
            if (best_cost < 0 || cost < best_cost) {
                best_cost = cost;
                best_type = type;
                // The swap keeps the winner in `best`, and `trial` is overwritten on the next pass
                // anyway.
                best.swap(trial);
            }
        }
        raw.push_back(uint8_t(best_type));
        raw.insert(raw.end(), best.begin(), best.end());
    }

    uLongf packed_size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 9);
    packed.resize(packed_size);

    std::vector<uint8_t> out = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    std::vector<uint8_t> header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    // Bit depth 8, then the enum value, which is the PNG colour type. Compression, filter method
    // and interlace are all 0.
    header.insert(header.end(), { 8, uint8_t(colour), 0, 0, 0 });
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

bool write_png(const std::string& path, int width, int height, PngColour colour,
    const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> bytes = encode_png(width, height, colour, pixels);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}
