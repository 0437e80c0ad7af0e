/*
 * Keeps a full-screen flag in each top-level window's state and tells the screen when it changes;
 * the active window's flag decides whether the bars are drawn.
 */
#include "pelmo/platform/window/FullScreen.h"

#include "pelmo/platform/window/Window.h"
#include "pelmo/platform/window/WindowState.h"

namespace pelmo::platform {

bool set_full_screen(WindowHandle window, bool full_screen)
{
    detail::WindowState* w = detail::find(window);
    // Unknown windows and child windows are refused; only a real change calls
    // detail::screen_changed.
    if (!w || w->is_child())
        return false;
    if (w->full_screen != full_screen) {
        w->full_screen = full_screen;
        detail::screen_changed();
    }
    return true;
}

bool is_full_screen(WindowHandle window)
{
    detail::WindowState* w = detail::find(window);
    return w && w->full_screen;
}

bool active_window_is_full_screen() { return is_full_screen(get_active_window()); }

}
