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
};

}
