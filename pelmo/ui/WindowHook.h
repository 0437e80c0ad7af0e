#pragma once
// A window-message handler bound to one window. Several hooks may watch the
// same window (the form window part, a native edit's watcher, ...): the
// first hook attached to a window replaces its window procedure by a common
// dispatcher and the process-wide registry remembers the previous one.
//
// The dispatcher calls every hook of the window, from the last attached to
// the first, each with its own call-default flag set to true. If any hook
// cleared its flag, the result of the last hook (in calling order) that
// cleared it is returned and the previous procedure is not called;
// otherwise the previous procedure runs and its result is returned. After
// the hooks have seen WM_DESTROY, every hook of the window is detached
// (last first); when a window's last hook goes, its previous procedure is
// put back. User-interface thread only.

#include <cstdint>

#include "pelmo/platform/window/Messages.h"

namespace pelmo {

class WindowHook {
public:
    WindowHook() = default;
    WindowHook(const WindowHook&) = delete;
    WindowHook& operator=(const WindowHook&) = delete;

    // Clear `call_default` to stop the window's own procedure from running.
    virtual intptr_t window_proc(uint32_t message, uintptr_t wparam, intptr_t lparam, bool& call_default) = 0;
    // Detaches the hook if it is still attached.
    virtual ~WindowHook();

    // Starts watching a window; false for a dead window or when already
    // attached (to any window).
    bool attach(platform::WindowHandle window);
    // Stops watching; hwnd() becomes null.
    void detach();
    platform::WindowHandle hwnd() const { return m_hwnd; }

    // The number of hooks on a window (0 for a window without any).
    static int hooks_on(platform::WindowHandle window);

private:
    platform::WindowHandle m_hwnd { nullptr };
};

}
