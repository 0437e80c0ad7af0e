#pragma once
// Changes of the emulated screen at run time. A new screen size (a rotation
// by the desktop's F9 key, or a test) resizes the screen and its work area,
// makes the device facts report it, and tells every top-level window with
// WM_SETTINGCHANGE (wparam SPI_SETWORKAREA), as the platform does when the
// display changes: forms then reload their skin and place themselves again.

#include <cstdint>

#include "pelmo/platform/draw/Geometry.h"

namespace pelmo::platform {

// WM_SETTINGCHANGE wparam values.
enum : uint32_t {
    SPI_SETWORKAREA = 47,
    SPI_SETSIPINFO = 224,
    SETTINGCHANGE_RESET = 0x3002,
};

// False for a size the screen cannot take (each side 64 to 4096).
bool change_screen_size(Size size);
// Swaps the screen's width and height.
bool rotate_screen();
// Posts WM_SETTINGCHANGE with `what` to every top-level window.
void broadcast_setting_change(uint32_t what);

}
