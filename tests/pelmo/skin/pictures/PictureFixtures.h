#pragma once
// Fixtures for the picture tests: images whose every pixel names its own
// position, masks, stored ZIP archives, and a folder to put them in.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pelmo/platform/draw/Bitmap.h"
#include "pelmo/platform/drawing/BmpBytes.h"
#include "pelmo/system/Paths.h"
#include "support/TestFolder.h"

namespace tonaro::testing {

// Pixel (x, y) of a position-coded image is rgb(x, y, 100 + tag): a drawn
// pixel tells which source pixel it came from.
inline uint32_t coded(int x, int y, int tag = 0)
{
    return (uint32_t(x) << 16) | (uint32_t(y) << 8) | uint32_t(100 + tag);
}

inline std::vector<uint8_t> coded_bmp(int width, int height, int tag = 0)
{
    BmpSpec spec;
    spec.width = width;
    spec.height = height;
    spec.value = [tag](int x, int y) { return coded(x, y, tag); };
    return bmp_bytes(spec);
}

template <class F> std::vector<uint8_t> bmp_of(int width, int height, F colour_at)
{
    BmpSpec spec;
    spec.width = width;
    spec.height = height;
    spec.value = [colour_at](int x, int y) { return uint32_t(colour_at(x, y)) & 0xFFFFFF; };
    return bmp_bytes(spec);
}

inline std::vector<uint8_t> solid_bmp(int width, int height, uint32_t rgb)
{
    return bmp_of(width, height, [rgb](int, int) { return rgb; });
}

// A ZIP file of stored members, local headers only (all the reader walks).
inline std::vector<uint8_t> stored_zip(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& members)
{
    std::vector<uint8_t> out;
    for (const auto& [name, data] : members) {
        put32(out, 0x04034B50);
        put16(out, 10); // version
        put16(out, 0); // flags
        put16(out, 0); // stored
        put16(out, 0); // time
        put16(out, 0); // date
        put32(out, 0); // CRC-32, never checked
        put32(out, uint32_t(data.size()));
        put32(out, uint32_t(data.size()));
        put16(out, uint32_t(name.size()));
        put16(out, 0);
        out.insert(out.end(), name.begin(), name.end());
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

inline std::u16string device(const std::string& host) { return pelmo::device_path(host); }

inline uint32_t rgb_of(pelmo::platform::Color c) { return c & 0xFFFFFF; }

}
