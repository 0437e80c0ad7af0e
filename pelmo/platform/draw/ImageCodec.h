#pragma once
// The image decompressor: GIF, BMP and JPEG decoded from memory (through
// SDL2_image) into a 32-bit bitmap, up to 10,000 x 10,000 pixels as the
// header declares them. Transparent GIF pixels come out with alpha 0.

#include <cstddef>
#include <cstdint>

#include "pelmo/platform/draw/Bitmap.h"

namespace pelmo::platform {

// False (and `out` untouched) when the bytes are no image it can read.
bool decode_image(const uint8_t* data, size_t size, Bitmap& out);

}
