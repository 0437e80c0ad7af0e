#pragma once
// Inside the device layer: how the screen draws the bottom bar and how the
// input layer hands the bar its pen presses and soft keys.

#include <cstdint>

#include "pelmo/platform/draw/DeviceContext.h"
#include "pelmo/platform/draw/Geometry.h"
#include "pelmo/platform/window/Messages.h"

namespace pelmo::platform::detail {

// Draws the bottom bar of the active window (its menu bar, its soft keys
// or an empty bar) into `rect` of the screen.
void draw_bottom_bar(DeviceContext& dc, const Rect& rect);
// A press on the bottom bar at a screen point; true when a bar took it.
bool bottom_bar_press(Point screen_point);
// The release of a press the bar took.
void bottom_bar_release(Point screen_point);
// A soft key (0 left, 1 right) of the active window's bar; true when a bar
// took it.
bool bottom_bar_soft_key(int key, bool down);
// Whether the Back key goes to the active window as a hot key now.
WindowHandle back_key_hot_key_target();

}
