#pragma once
// The program's icon resources. A window class names its icon by resource
// id (WindowClass::icon); the screen shows the active window's icon in the
// top bar and the desktop window takes it as its own icon.

#include <cstdint>

#include "pelmo/platform/draw/Bitmap.h"

namespace pelmo::platform {

// The program icon of the form windows.
inline constexpr uint32_t IDI_PROGRAM = 116;

// The icon at a size (square, 8 to 256 pixels); null for an unknown id.
// The bitmap lives as long as the process.
const Bitmap* load_icon(uint32_t resource_id, int size);

}
