/*
 * Builds the bytes of an uncompressed Windows BMP from a BmpSpec: a 14-byte file header, a 40-byte
 * info header, a full colour table for depths up to 8 bits, then pixel rows padded to four bytes.
 * bmp_bytes asks spec.value for every pixel in image coordinates and packs it by depth, and put16
 * and put32 write the little-endian fields. write_bytes and read_bytes move such byte vectors to
 * and from files.
 */
#pragma once
// Windows BMP files written byte by byte for tests: the bytes are the point
// (palettes, depths, row order, padding), so they are built here by hand.

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace tonaro::testing {

struct BmpSpec {
    int width { 1 };
    int height { 1 };
    int bits { 24 }; // 1, 4, 8, 24 or 32
    bool top_down { false }; // negative height in the header
    std::vector<uint32_t> palette; // 0xRRGGBB entries for bits <= 8
    // 0xRRGGBB for 24 and 32 bits (0xAARRGGBB for 32), a palette index otherwise.
    std::function<uint32_t(int x, int y)> value;
    // Written as the first two bytes unchanged, so a test can give a file another signature.
    char signature[2] { 'B', 'M' };
};

// Only the low 16 bits of v are written, low byte first.
inline void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline std::vector<uint8_t> bmp_bytes(const BmpSpec& spec)
{
    // Row bytes are rounded up to whole 32-bit words. Five pixels of 4 bits are 20 bits, which is
    // one word or 4 bytes. Five pixels of 24 bits are 120 bits, which is four words or 16 bytes.
    const size_t stride = ((size_t(spec.bits) * size_t(spec.width) + 31) / 32) * 4;
    // The table always holds 2^bits four-byte entries, however few colours spec.palette gives.
    const size_t palette_size = spec.bits <= 8 ? (size_t(1) << spec.bits) * 4 : 0;
    const uint32_t offset = uint32_t(14 + 40 + palette_size);
    std::vector<uint8_t> out;
    out.push_back(uint8_t(spec.signature[0]));
    out.push_back(uint8_t(spec.signature[1]));
    put32(out, uint32_t(offset + stride * size_t(spec.height)));
    put32(out, 0);
    put32(out, offset);
    put32(out, 40);
    put32(out, uint32_t(spec.width));
    put32(out, uint32_t(spec.top_down ? -spec.height : spec.height));
    put16(out, 1);
    put16(out, uint32_t(spec.bits));
    put32(out, 0); // uncompressed
    put32(out, uint32_t(stride * size_t(spec.height)));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    // Entries past spec.palette are written as black, and each entry is stored as blue, green,
    // red, then a zero byte.
    if (spec.bits <= 8) {
        for (size_t i = 0; i < (size_t(1) << spec.bits); ++i) {
            uint32_t c = i < spec.palette.size() ? spec.palette[i] : 0;
            out.push_back(uint8_t(c));
            out.push_back(uint8_t(c >> 8));
            out.push_back(uint8_t(c >> 16));
            out.push_back(0);
        }
    }
    for (int r = 0; r < spec.height; ++r) {
        // Without top_down, the first row stored is the bottom one, y = height - 1.
        const int y = spec.top_down ? r : spec.height - 1 - r;
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < spec.width; ++x) {
            uint32_t v = spec.value(x, y);
            switch (spec.bits) {
            case 1:
                // One bit a pixel, with the leftmost pixel in the high bit. The row starts zeroed,
                // so OR-ing is enough.
                row[size_t(x / 8)] |= uint8_t((v & 1) << (7 - x % 8));
                break;
            case 4:
                // Even x goes in the high nibble and odd x in the low nibble.
                row[size_t(x / 2)] |= uint8_t((v & 15) << (x % 2 ? 0 : 4));
                break;
            case 8:
                row[size_t(x)] = uint8_t(v);
                break;
            case 24:
                row[size_t(3 * x)] = uint8_t(v);
                row[size_t(3 * x + 1)] = uint8_t(v >> 8);
                row[size_t(3 * x + 2)] = uint8_t(v >> 16);
                break;
            // The 32-bit case writes four bytes, low first, so 0xAARRGGBB is stored as blue,
            // green, red, alpha.
            default:
                for (int b = 0; b < 4; ++b)
                    row[size_t(4 * x + b)] = uint8_t(v >> (8 * b));
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

inline bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // True when opening and writing both left the stream good.
    return bool(out);
}

inline std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}
