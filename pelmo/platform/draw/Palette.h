#pragma once
// The colours of the platform's own windows (menu bar, pop-up menus, edit
// fields, message boxes): dark and calm, with one warm accent for what the
// pen or the keys are on.

#include "pelmo/platform/draw/Bitmap.h"

namespace pelmo::platform::palette {

constexpr Color surface_color = rgb(0x1C, 0x23, 0x2B);
constexpr Color caption_color = rgb(0x0A, 0x0D, 0x10);
constexpr Color raised_color = rgb(0x26, 0x30, 0x3A);
constexpr Color edge_color = rgb(0x3A, 0x46, 0x52);
constexpr Color text_color = rgb(0xF2, 0xF5, 0xF7);
constexpr Color disabled_color = rgb(0x7D, 0x88, 0x93);
constexpr Color accent_color = rgb(0xFF, 0x7A, 0x1A);
constexpr Color on_accent_color = rgb(0x10, 0x14, 0x18);

}
