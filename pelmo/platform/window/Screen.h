#pragma once
// The emulated device screen: one desktop window (or nothing, headless with
// SDL_VIDEODRIVER=offscreen) showing the composed windows, the top bar with
// the active window's title and the platform OK button, and the bottom bar
// with the active window's soft keys. Size, edition and zoom are the device
// facts (TONARO_SCREEN, TONARO_EDITION, TONARO_ZOOM).

#include <string>

#include "pelmo/platform/draw/Bitmap.h"
#include "pelmo/platform/draw/Geometry.h"

namespace pelmo::platform {

// Opens the screen on the calling thread (which becomes the user-interface
// thread) if it is not open yet. False when no video system can be started.
bool open_screen();
// True without a display to show on (offscreen or dummy video).
bool screen_is_headless();
Size screen_pixels();
// The work area: the screen less the top and bottom bars.
Rect screen_work_area();
Rect top_bar_rect();
Rect bottom_bar_rect();
// The OK button inside the top bar (shown for windows that have one).
Rect ok_button_rect();
// Soft key `index` of `count` inside the bottom bar.
Rect soft_key_rect(int index, int count);

// The composed screen as it is now (composes first when something changed).
const Bitmap& screen_surface();
// The pointer's shape over the screen; returns the previous one.
enum class Cursor {
    Arrow,
    Wait,
    IBeam,
    Hand,
    SizeNWSE,
    SizeNESW,
    SizeWE,
    SizeNS,
    SizeAll,
    No,
    Help,
    AppStarting
};
Cursor set_cursor(Cursor cursor);

// The soft input panel (InputPanel.h). A desktop has a keyboard, so the
// panel is remembered, logged and announced, but never drawn over the work
// area.
void show_input_panel(bool shown);
bool input_panel_shown();

// Raises the desktop window above the others (a later start handed over).
void raise_screen();
// Puts the desktop window away (the device went back to another program).
void minimize_screen();
// Writes the composed screen as a PNG file; false on failure.
bool save_screen_png(const std::string& host_path);
// What the screen shows where no window is (black until set).
void set_desktop_color(Color color);

}
