#pragma once
// Loads one skin image (colour, optional mask) for a scale. At scale s > 1 a
// prepared variant named name + "_x" + s is used as it is; without one the
// plain image is enlarged s times. Masks are the name + "_1" (1-bit) or,
// failing that, name + "_8" (alpha) images.

#include <string_view>

#include "pelmo/skin/Image.h"

namespace pelmo {

// An image without a colour bitmap when the name is found in no format.
Image load_image(std::u16string_view archive_path, std::u16string_view name, int scale);

}
