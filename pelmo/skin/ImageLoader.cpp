/*
 * Builds an Image for a name and scale on top of load_by_format_chain. load_set finds the colour
 * bitmap and then its mask, trying the 1-bit variant before the alpha one. For scales other than
 * 1, a prepared _x variant is tried first. Otherwise the plain set is loaded and its bitmaps are
 * stretched with enlarged. Any enlargement failure leaves the image with neither bitmap.
 */
#include "pelmo/skin/ImageLoader.h"

#include <string>

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/skin/ImageFormatChain.h"
#include "pelmo/system/Log.h"

namespace pelmo {

namespace {

// The colour image and its mask for one name; no colour when not found.
Image load_set(std::u16string_view archive_path, const std::u16string& name)
{
    Image image;
    image.colour = load_by_format_chain(archive_path, name);
    // Without colour no mask is looked up, and width and height stay 0.
    if (!image.has_colour())
        return image;
    image.mask = load_by_format_chain(archive_path, name + u"_1");
    if (!image.has_mask()) {
        image.mask = load_by_format_chain(archive_path, name + u"_8");
        // alpha becomes true only when there is no _1 mask and an _8 mask is found.
        image.alpha = image.has_mask();
    }
    image.width = image.colour.width();
    image.height = image.colour.height();
    return image;
}

std::u16string decimal(int value)
{
    std::u16string digits;
    // to_string yields ASCII digits and possibly '-', so widening each char keeps the text; 2
    // gives "2".
    for (char c : std::to_string(value))
        digits += char16_t(c);
    return digits;
}

// The whole bitmap stretched to `scale` times its size; invalid on failure.
platform::Bitmap enlarged(const platform::Bitmap& source, int scale)
{
    platform::Bitmap bigger;
    if (!bigger.create(source.width() * scale, source.height() * scale))
        return bigger;
    platform::DeviceContext dc(&bigger);
    platform::stretch_blt(dc, 0, 0, bigger.width(), bigger.height(), source, 0, 0, source.width(),
        source.height(), platform::SRCCOPY);
    return bigger;
}

}

Image load_image(std::u16string_view archive_path, std::u16string_view name, int scale)
{
    if (scale != 1) {
        // At scale 2, the name "btn" tries "btn_x2" first. A prepared image is used as loaded, so
        // its width and height are those of the variant.
        Image prepared = load_set(archive_path, std::u16string(name) + u"_x" + decimal(scale));
        if (prepared.has_colour()) {
            prepared.scale = scale;
            return prepared;
        }
    }
    Image image = load_set(archive_path, std::u16string(name));
    image.scale = scale;
    if (scale == 1 || !image.has_colour())
        return image;
    // scale < 1 is tested first, so the divisions never see zero. At scale 3, a width of 3334 is
    // rejected because 10000 / 3 is 3333, which keeps each enlarged side within 10,000.
    if (scale < 1 || image.width > 10000 / scale || image.height > 10000 / scale) {
        // No sensible enlargement exists: the image ends up without bitmaps.
        image.colour.reset();
        image.mask.reset();
        return image;
    }

    platform::Bitmap colour = enlarged(image.colour, scale);
    log() << u"bmp: Width=" << image.width << u" Height=" << image.height << u" bmBitsPixel=" << 32
          << u" bmPlanes=" << 1 << u"\n";
    platform::Bitmap mask;
    if (image.has_mask()) {
        mask = enlarged(image.mask, scale);
        log() << u"bitmap_info_a: bmBitsPixel=" << 32 << u" bmPlanes=" << 1 << u"\n";
    }
    // If either bitmap could not be enlarged, both are dropped, so a scaled colour is never paired
    // with an unscaled mask.
    if (!colour.is_valid() || (image.has_mask() && !mask.is_valid())) {
        image.colour.reset();
        image.mask.reset();
        return image;
    }
    image.colour = std::move(colour);
    image.mask = std::move(mask);
    return image;
}

}
