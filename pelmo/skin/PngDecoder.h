#pragma once
// Our own PNG decoder (ISO/IEC 15948) for skin pictures stored as loose
// ".png" files. It decodes grey 1/8, RGB 8/16, palette 4/8, grey+alpha 8 and
// RGBA 8, plain or Adam7-interlaced, into 8-bit RGBA pixels, rows top to
// bottom. Anything else yields no image.

#include "pelmo/system/Failure.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pelmo {

struct PngImage {
    uint32_t width { 0 };
    uint32_t height { 0 };
    // width * height * 4 bytes: red, green, blue, alpha per pixel.
    std::vector<uint8_t> pixels;
};

// Images above this many pixels are refused before anything is allocated.
inline constexpr uint64_t MaxPngPixels = 64ull * 1024 * 1024;

// No image for a wrong signature, a missing header, an unsupported colour
// type and depth, a bad palette or a size that cannot be allocated. Corrupt
// or truncated image data still yields an image: pixels that the data does
// not reach are left transparent black.
std::optional<PngImage> decode_png(const uint8_t* bytes, size_t length);

// The same with the reason when there is no image: the step that refused
// it, in a few words ("not a PNG file", "an unsupported colour type and
// depth", ...), for the messages of skinc and the skin loader.
Result<std::optional<PngImage>> decode_png_with_reason(const uint8_t* bytes, size_t length);

}
