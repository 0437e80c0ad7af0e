// The image decompressor: the header is checked first so that no claimed
// size is ever allocated, then BMP goes to the program's own decoder.

#include "pelmo/platform/draw/ImageCodec.h"

#include "pelmo/platform/draw/BmpDecoder.h"

#include <cstring>
#include <string_view>

namespace pelmo::platform {

namespace {

bool is_refused(ImageFormat format) { return format == ImageFormat::Gif || format == ImageFormat::Jpeg; }

}

bool decode_image(const uint8_t* data, size_t size, Bitmap& out)
{
    if (!data || size == 0)
        return false;
    auto header = read_image_header(data, size);
    if (!header || is_refused(header->format) || header->size.width <= 0 || header->size.height <= 0
        || header->size.width > max_image_side || header->size.height > max_image_side)
        return false;
    return decode_bmp(data, size, out);
}

std::optional<ImageFormat> refused_image_format(const uint8_t* data, size_t size)
{
    // By the signature alone: a refused file need not have a sound header.
    auto starts_with = [&](std::string_view magic) {
        return data && size >= magic.size() && std::memcmp(data, magic.data(), magic.size()) == 0;
    };
    if (starts_with("GIF87a") || starts_with("GIF89a"))
        return ImageFormat::Gif;
    if (starts_with("\xFF\xD8\xFF"))
        return ImageFormat::Jpeg;
    return std::nullopt;
}

const char* image_format_name(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Bmp:
        return "BMP";
    case ImageFormat::Gif:
        return "GIF";
    case ImageFormat::Jpeg:
        return "JPEG";
    }
    return "?";
}

}
