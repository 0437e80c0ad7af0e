#pragma once
// One decoded skin image: a colour bitmap and an optional mask, shared by
// every picture cut out of it through the image cache.
//
// Masks: a 1-bit mask (the "_1" variant) is white where the image is opaque
// and black where it is transparent, and the colour image is white wherever
// the mask is black. An alpha mask (the "_8" variant) is a grey image whose
// blue channel is the opacity, 0 transparent to 255 opaque.

#include "pelmo/platform/draw/Bitmap.h"

namespace pelmo {

struct Image {
    // Size of the colour bitmap as loaded, before any enlarging.
    int width { 0 };
    int height { 0 };
    platform::Bitmap colour; // invalid when loading failed
    platform::Bitmap mask; // invalid when there is none
    bool alpha { false }; // the mask is an alpha mask
    int scale { 1 }; // the factor it was loaded for

    bool has_colour() const { return colour.is_valid(); }
    bool has_mask() const { return mask.is_valid(); }
};

}
