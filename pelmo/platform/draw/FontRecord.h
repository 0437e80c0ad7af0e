#pragma once
// Internal to the device layer: what a FontHandle points at.

#include <SDL_ttf.h>
#include <string>

#include "pelmo/platform/draw/FontEngine.h"

namespace pelmo::platform {

struct FontRecord {
    TTF_Font* font { nullptr };
    std::string file;
    int line_height { 0 };
    // Rows that low glyphs (the underscore, at some sizes) reach below the
    // line height: drawing lets them through the bottom of the clip.
    int overhang { 0 };
};

}
