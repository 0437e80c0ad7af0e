#pragma once
// A colour as the skin stores it: red, green, blue and a fourth byte that is
// carried along unchanged (the program's built-in defaults set it to 255).

#include <cstdint>

namespace pelmo {

struct SkinColor {
    uint8_t red { 0 };
    uint8_t green { 0 };
    uint8_t blue { 0 };
    uint8_t extra { 255 };

    friend bool operator==(const SkinColor&, const SkinColor&) = default;
};
static_assert(sizeof(SkinColor) == 4);

}
