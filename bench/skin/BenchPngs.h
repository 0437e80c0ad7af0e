#pragma once
// PNGs for the benchmarks, written by libpng (all filters, optional Adam7),
// and libpng's own decode to 8-bit RGBA as the peer.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// Smooth gradients with some noise, so that every filter gets used.
std::vector<uint8_t> make_png(int width, int height, int color_type, bool interlaced, unsigned seed);
// libpng's decode to RGBA; the pixel count, 0 on failure.
size_t libpng_decode(const std::vector<uint8_t>& png, std::vector<uint8_t>& rgba);

}
