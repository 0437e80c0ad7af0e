/*
 * Resizes the emulated screen to between 64 and 4096 pixels a side, records the new size in the
 * device facts, and posts WM_SETTINGCHANGE to every top-level window.
 */
#include "pelmo/platform/window/DisplaySettings.h"

#include <utility>

#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/platform/window/WindowState.h"
#include "pelmo/system/DeviceFacts.h"

namespace pelmo::platform {

bool change_screen_size(Size size)
{
    if (size.width < 64 || size.height < 64 || size.width > 4096 || size.height > 4096)
        return false;
    if (!open_screen())
        return false;
    // An unchanged size succeeds with no resize and no broadcast.
    if (size == screen_pixels())
        return true;
    pelmo::set_screen_size({ size.width, size.height });
    detail::resize_screen(size);
    broadcast_setting_change(SPI_SETWORKAREA);
    return true;
}

bool rotate_screen()
{
    Size now = screen_pixels();
    // For example, 240 by 320 becomes 320 by 240, through the same checks as any other size.
    return change_screen_size({ now.height, now.width });
}

void broadcast_setting_change(uint32_t what)
{
    for (WindowHandle window : top_level_windows())
        post_message(window, WM_SETTINGCHANGE, what, 0);
}

}
