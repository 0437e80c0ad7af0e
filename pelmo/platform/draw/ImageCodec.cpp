// The image decompressor on SDL2_image: any format it knows, from memory,
// converted to the layer's 32-bit pixels.

#include "pelmo/platform/draw/ImageCodec.h"
#include "pelmo/platform/draw/ImageSize.h"

#include <SDL.h>
#include <SDL_image.h>
#include <cstring>

namespace pelmo::platform {

bool decode_image(const uint8_t* data, size_t size, Bitmap& out)
{
    if (!data || size == 0 || size > size_t(INT32_MAX))
        return false;
    // The decompressor reads GIF, BMP and JPEG up to 10,000 x 10,000 pixels;
    // the header is checked first so that no claimed size is ever allocated.
    auto header = read_image_header(data, size);
    if (!header || header->size.width <= 0 || header->size.height <= 0 || header->size.width > max_image_side
        || header->size.height > max_image_side)
        return false;
    SDL_RWops* stream = SDL_RWFromConstMem(data, int(size));
    if (!stream)
        return false;
    SDL_Surface* decoded = IMG_Load_RW(stream, 1);
    if (!decoded)
        return false;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!converted)
        return false;

    bool done = false;
    Bitmap bitmap;
    if (bitmap.create(converted->w, converted->h) && SDL_LockSurface(converted) == 0) {
        const auto* bytes = static_cast<const uint8_t*>(converted->pixels);
        for (int y = 0; y < converted->h; ++y)
            std::memcpy(bitmap.row(y), bytes + size_t(y) * size_t(converted->pitch),
                size_t(converted->w) * 4);
        SDL_UnlockSurface(converted);
        done = true;
    }
    SDL_FreeSurface(converted);
    if (done)
        out = std::move(bitmap);
    return done;
}

}
