// The PNG decoder on any bytes: no crash, no hang, no read outside the input.
#include "pelmo/skin/PngDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto image = pelmo::decode_png(data, size);
    if (image && image->pixels.size() != size_t(image->width) * image->height * 4)
        __builtin_trap();
    return 0;
}
