#pragma once
// The BMP decoder behind the image decompressor: Windows and OS/2 bitmap
// files read through one bounds-checked reader, so that no header, palette
// or row the file claims can make it read outside the bytes it was given.
//
// Reads the core (12-byte) and the Windows (40, 52, 56, 108, 124-byte)
// information headers; 1, 4 and 8-bit palettes; 16-bit (5-5-5 or with
// colour masks), 24-bit and 32-bit pixels (a 32-bit file whose fourth bytes
// are all 0 is opaque); rows bottom-up or, with a negative height, top-down.
// Run-length compressed files, embedded JPEG or PNG, sides above 10,000
// pixels and files cut short are refused.

#include <cstddef>
#include <cstdint>

#include "pelmo/platform/draw/Bitmap.h"

namespace pelmo::platform {

// False (and `out` untouched) for bytes that are no bitmap it reads.
bool decode_bmp(const uint8_t* data, size_t size, Bitmap& out);

}
