// The direct bitmap reader on arbitrary bytes: it may refuse them, never
// read outside them; a bitmap it returns has the size its header promised.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pelmo/skin/DirectBitmapReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pelmo::platform::Bitmap bitmap;
    if (pelmo::read_direct_bitmap(data, size, u"fuzz", bitmap)) {
        if (!bitmap.is_valid() || bitmap.width() > 10000 || bitmap.height() > 10000)
            std::abort();
        volatile uint32_t sum = 0;
        for (int y = 0; y < bitmap.height(); ++y)
            sum = sum + bitmap.at(bitmap.width() - 1, y);
    }
    return 0;
}
