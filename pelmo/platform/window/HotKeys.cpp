/*
 * Keeps hot-key registrations in registering order and picks the one a key event goes to. The
 * input layer calls route_hot_key for each key event and posts WM_HOTKEY from the route.
 * Registrations of destroyed windows are pruned on each registration and each routing, and
 * forget_hot_keys drops a window's registrations at once.
 */
#include "pelmo/platform/window/HotKeys.h"

#include <algorithm>
#include <vector>

#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/platform/window/WindowState.h"

namespace pelmo::platform {

namespace {

struct Registration {
    WindowHandle window;
    int id;
    uint32_t modifiers;
    uint32_t virtual_key;
};

// In registering order; user-interface thread only.
std::vector<Registration>& registrations()
{
    static auto* list = new std::vector<Registration>;
    return *list;
}

void drop_dead_windows()
{
    std::erase_if(registrations(), [](const Registration& r) { return !is_window(r.window); });
}

// The modifiers held now, as a registration names them.
uint32_t held_modifiers()
{
    uint32_t held = 0;
    if (is_key_down(VK_MENU))
        held |= MOD_ALT;
    if (is_key_down(VK_CONTROL))
        held |= MOD_CONTROL;
    if (is_key_down(VK_SHIFT))
        held |= MOD_SHIFT;
    return held;
}

}

bool register_hot_key(WindowHandle window, int id, uint32_t modifiers, uint32_t virtual_key)
{
    drop_dead_windows();
    if (!is_window(window))
        return false;
    for (const Registration& r : registrations()) {
        if (r.window == window && r.id == id)
            return false;
    }
    // Only the key's low byte is stored, the same byte route_hot_key compares.
    registrations().push_back({ window, id, modifiers, virtual_key & 0xFF });
    return true;
}

bool unregister_hot_key(WindowHandle window, int id)
{
    auto& list = registrations();
    auto found = std::find_if(list.begin(), list.end(),
        [&](const Registration& r) { return r.window == window && r.id == id; });
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

bool detail::route_hot_key(uint32_t virtual_key, bool down, HotKeyRoute& route)
{
    drop_dead_windows();
    uint32_t held = held_modifiers();
    const Registration* chosen = nullptr;
    WindowHandle active = get_active_window();
    // A later match replaces the chosen one unless only the chosen one belongs to the active
    // top-level window. A (active form) then B (another) gives A, B then A gives A, and two of the
    // active form's give the later.
    for (const Registration& r : registrations()) {
        // Alt, Ctrl and Shift must match exactly; MOD_WIN and MOD_KEYUP take no part in matching.
        if (r.virtual_key != (virtual_key & 0xFF)
            || (r.modifiers & (MOD_ALT | MOD_CONTROL | MOD_SHIFT)) != held)
            continue;
        // The active window's own registration wins; else the latest one.
        if (!chosen || detail::top_level_of(r.window) == active
            || detail::top_level_of(chosen->window) != active)
            chosen = &r;
    }
    if (!chosen)
        return false;
    route = HotKeyRoute {};
    route.window = chosen->window;
    route.id = chosen->id;
    uint32_t flags = chosen->modifiers & (MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN);
    if (!down) {
        // A release of a key registered without MOD_KEYUP still succeeds, but the route is marked
        // swallowed and nothing is posted.
        if (!(chosen->modifiers & MOD_KEYUP)) {
            route.swallow = true;
            return true;
        }
        flags |= MOD_KEYUP;
    }
    // Example: key 0x41 registered with MOD_SHIFT gives lparam 0x00410004 on a press.
    route.lparam = intptr_t(flags | (virtual_key & 0xFF) << 16);
    return true;
}

void detail::forget_hot_keys(WindowHandle window)
{
    std::erase_if(registrations(), [window](const Registration& r) { return r.window == window; });
}

}
