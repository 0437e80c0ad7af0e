#pragma once
// The screen's bottom bar, under the work area: it shows the bar of the
// active window and takes the pen presses and the soft keys (F1, F2) made
// on it. A window's bar is either a bar window, a child of it whose class
// has the style CS_BOTTOM_BAR (the shell's menu bar is one), which paints
// its buttons and takes the bar's input through the messages below; or,
// without one, the plain soft keys the window was given with set_menu_bar.
// The look of a bar's buttons is drawn here, for both.
// User-interface thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "pelmo/platform/draw/Bitmap.h"
#include "pelmo/platform/draw/DeviceContext.h"
#include "pelmo/platform/draw/Geometry.h"
#include "pelmo/platform/window/Messages.h"

namespace pelmo::platform {

// The class style of bar windows (the device layer's own).
enum : uint32_t { CS_BOTTOM_BAR = 0x00010000 };

// What the screen and the input layer send the active window's bar window.
enum : uint32_t {
    // lparam: const BarPaint*; the bar paints its buttons over the bar's
    // background, which is drawn already.
    WM_BAR_PAINT = 0x0390,
    // lparam: the screen point (make_lparam) of a press on the bar.
    WM_BAR_PRESS = 0x0391,
    // lparam: the screen point where that press was released.
    WM_BAR_RELEASE = 0x0392,
    // wparam: 0 the left soft key, 1 the right one; lparam: 1 pressed, 0
    // released. Returns 1 when the bar took the key.
    WM_BAR_SOFT_KEY = 0x0393,
    // lparam: 1 pressed, 0 released. Returns 1 when the bar's owner takes
    // the Back key (the bar has told it).
    WM_BAR_BACK_KEY = 0x0394,
};

struct BarPaint {
    DeviceContext* dc { nullptr };
    Rect rect {};
};

// The look of one button of a bar.
struct BarButtonLook {
    std::u16string_view text; // '&' marks are not shown
    bool enabled { true };
    bool pressed { false };
    bool drop_down { false }; // an arrow: the button opens a menu
    const Bitmap* images { nullptr }; // a row of square images, straight alpha
    int image_size { 0 };
    int image_count { 0 };
    int image { -1 }; // index into the images; -1 for none
};

// Soft key `index` of `count`: the keys share the bar in equal parts.
Rect soft_key_part(const Rect& bar, int index, int count);
// The font of the bar's buttons.
FontHandle bar_font();
// The width of a button's image and text side by side.
int bar_button_content_width(const BarButtonLook& button);
void draw_bar_button(DeviceContext& dc, const Rect& rect, const BarButtonLook& button);

namespace detail {

// Draws the bottom bar of the active window into `rect` of the screen.
void draw_bottom_bar(DeviceContext& dc, const Rect& rect);
// A press at a screen point on the bottom bar, which lies at `bar`.
void bottom_bar_press(const Rect& bar, Point screen_point);
// The release of a press on the bar.
void bottom_bar_release(Point screen_point);
// A soft key (0 left, 1 right) of the active window's bar; true when a bar
// took it.
bool bottom_bar_soft_key(int key, bool down);
// The Back key while the active window's bar overrides it; true when the
// bar's owner took it.
bool bottom_bar_back_key(bool down);

}

}
