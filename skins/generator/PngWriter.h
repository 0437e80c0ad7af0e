#pragma once
// Writes 8-bit PNG files (RGB, RGBA or grey) through zlib. Each row gets
// the filter that makes it smallest by the usual sum-of-differences guess.

#include <cstdint>
#include <string>
#include <vector>

namespace skinart {

enum class PngColour { Grey = 0, Rgb = 2, Rgba = 6 };

// `pixels` holds width * height * channels bytes, rows top to bottom.
// False when the file cannot be written.
bool write_png(const std::string& path, int width, int height, PngColour colour,
    const std::vector<uint8_t>& pixels);

// The PNG bytes themselves.
std::vector<uint8_t> encode_png(int width, int height, PngColour colour, const std::vector<uint8_t>& pixels);

}
