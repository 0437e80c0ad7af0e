#pragma once
// Reading the composed screen in the tests of windows and menus.

#include "pelmo/platform/draw/Bitmap.h"
#include "pelmo/platform/draw/Geometry.h"
#include "pelmo/platform/window/Screen.h"

namespace screen_pixels {

// How many pixels of the area of the composed screen have the colour (its
// red, green and blue; alpha aside).
inline int count_pixels(const pelmo::platform::Rect& area, pelmo::platform::Color color)
{
    const pelmo::platform::Bitmap& screen = pelmo::platform::screen_surface();
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x)
            n += pelmo::platform::same_rgb(screen.at(x, y), color);
    }
    return n;
}

}
