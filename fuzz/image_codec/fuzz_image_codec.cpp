// The image decompressor (GIF, BMP, JPEG through SDL2_image) on arbitrary
// bytes: it may refuse them; a bitmap it returns is whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pelmo/platform/draw/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pelmo::platform::Bitmap bitmap;
    if (pelmo::platform::decode_image(data, size, bitmap)) {
        if (!bitmap.is_valid())
            std::abort();
        volatile uint32_t last = bitmap.at(bitmap.width() - 1, bitmap.height() - 1);
        (void)last;
    }
    return 0;
}
