#pragma once
// The format and size an image file declares in its header, read before any
// decoding so that the decompressor never allocates for a claimed size it
// would refuse (at most 10,000 x 10,000 pixels).

#include <cstddef>
#include <cstdint>
#include <optional>

#include "pelmo/platform/draw/Geometry.h"

namespace pelmo::platform {

enum class ImageFormat { Bmp, Gif, Jpeg };

struct ImageHeader {
    ImageFormat format;
    Size size;
};

inline constexpr int max_image_side = 10000;

// None for bytes that are no BMP, GIF or JPEG header, or a header cut short.
std::optional<ImageHeader> read_image_header(const uint8_t* data, size_t size);

}
