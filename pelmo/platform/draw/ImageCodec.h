#pragma once
// The image decompressor: the picture formats a skin may hold besides PNG,
// decoded from memory into a 32-bit bitmap, up to 10,000 x 10,000 pixels as
// the header declares them. Only decoders that hold on any bytes are used:
// BMP is decoded by the program's own bounds-checked reader; GIF and JPEG are
// recognised and refused (the library decoders crash on crafted files), so
// the caller can say why a picture was not taken.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "pelmo/platform/draw/Bitmap.h"
#include "pelmo/platform/draw/ImageSize.h"

namespace pelmo::platform {

// False (and `out` untouched) when the bytes are no image it can read.
bool decode_image(const uint8_t* data, size_t size, Bitmap& out);

// The format of a GIF or JPEG file, which decode_image refuses whole; none
// for any other bytes.
std::optional<ImageFormat> refused_image_format(const uint8_t* data, size_t size);

// "GIF" or "JPEG" (or "BMP"), for messages.
const char* image_format_name(ImageFormat format);

}
