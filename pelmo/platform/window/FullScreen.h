#pragma once
// Full-screen control of a top-level window: while a window that asked for
// it is active, the screen draws neither the top bar (title, OK button) nor
// the bottom bar (soft keys), and presses there go to the windows below.

#include "pelmo/platform/window/Messages.h"

namespace pelmo::platform {

bool set_full_screen(WindowHandle window, bool full_screen);
bool is_full_screen(WindowHandle window);
// Whether the active window asked for the full screen.
bool active_window_is_full_screen();

}
