#pragma once
// Hot keys: a window asks for a key to reach it as WM_HOTKEY instead of as
// key messages (the smartphone's menu bar takes the Back key, which is Esc
// on the desktop, this way and passes it on to the form). While the
// registering window's top-level window is active (or, when no registration
// of the key belongs to the active window, for the latest registration of
// it), a press of the key posts WM_HOTKEY with wparam = id and lparam =
// modifiers | (virtual key << 16); a release does so with MOD_KEYUP added
// when the registration asked for releases, and is swallowed otherwise.
// The key's held-down state is kept either way.

#include <cstdint>

#include "pelmo/platform/window/Messages.h"

namespace pelmo::platform {

enum : uint32_t {
    MOD_ALT = 0x0001,
    MOD_CONTROL = 0x0002,
    MOD_SHIFT = 0x0004,
    MOD_WIN = 0x0008,
    // Releases of the key are reported too (with this flag in lparam).
    MOD_KEYUP = 0x1000,
};

// False for a dead window or an id the window already uses.
bool register_hot_key(WindowHandle window, int id, uint32_t modifiers, uint32_t virtual_key);
bool unregister_hot_key(WindowHandle window, int id);

namespace detail {
// For the input layer: the window a key event goes to as a hot key, the
// lparam to post, and whether the event is swallowed instead.
struct HotKeyRoute {
    WindowHandle window { nullptr };
    int id { 0 };
    intptr_t lparam { 0 };
    bool swallow { false };
};
bool route_hot_key(uint32_t virtual_key, bool down, HotKeyRoute& route);
// A destroyed window's registrations go with it.
void forget_hot_keys(WindowHandle window);
}

}
