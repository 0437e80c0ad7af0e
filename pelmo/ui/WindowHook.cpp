/*
 * Keeps a process-wide map from windows to their hooks and saved window procedures. Attach and
 * detach edit this map. Dispatch is installed as the window procedure of every hooked window; it
 * calls the hooks and then the saved procedure.
 */
#include "pelmo/ui/WindowHook.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "pelmo/platform/window/Window.h"

namespace pelmo {

using platform::WindowHandle;
using platform::WindowProc;

namespace {

struct HookedWindow {
    WindowProc previous { nullptr };
    std::vector<WindowHook*> hooks; // in attaching order
};

std::unordered_map<WindowHandle, HookedWindow>& registry()
{
    // Never deleted, so the map is not destroyed at exit while hooks may still detach from it.
    static auto* windows = new std::unordered_map<WindowHandle, HookedWindow>;
    return *windows;
}

bool is_attached(WindowHandle window, WindowHook* hook)
{
    auto found = registry().find(window);
    return found != registry().end()
        && std::find(found->second.hooks.begin(), found->second.hooks.end(), hook)
        != found->second.hooks.end();
}

intptr_t dispatch(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    auto found = registry().find(window);
    // A message for a window that is no longer registered gets 0, and no procedure runs for it.
    if (found == registry().end())
        return 0;
    // Hooks may attach or detach (or go away) while they are called: work
    // on a copy and skip those no longer attached when their turn comes.
    std::vector<WindowHook*> hooks = found->second.hooks;
    WindowProc previous = found->second.previous;
    bool handled = false;
    intptr_t result = 0;
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
        if (!is_attached(window, *it))
            continue;
        bool call_default = true;
        intptr_t answer = (*it)->window_proc(message, wparam, lparam, call_default);
        if (!call_default) {
            handled = true;
            result = answer;
        }
    }
    if (message == platform::WM_DESTROY) {
        // Each pass detaches the newest hook; when the last one goes, detach restores the previous
        // procedure and erases the entry, which ends the loop.
        while (true) {
            auto still = registry().find(window);
            if (still == registry().end() || still->second.hooks.empty())
                break;
            still->second.hooks.back()->detach();
        }
    }
    if (handled || !previous)
        return result;
    // previous was read before the WM_DESTROY cleanup, so it still runs after the entry is gone.
    return previous(window, message, wparam, lparam);
}

}

WindowHook::~WindowHook() { detach(); }

bool WindowHook::attach(WindowHandle window)
{
    // A hook belongs to at most one window at a time.
    if (m_hwnd || !platform::is_window(window))
        return false;
    auto found = registry().find(window);
    if (found == registry().end()) {
        HookedWindow entry;
        // Only the first hook swaps in dispatch; later hooks just join the list.
        entry.previous = platform::set_window_proc(window, dispatch);
        found = registry().emplace(window, std::move(entry)).first;
    }
    found->second.hooks.push_back(this);
    m_hwnd = window;
    return true;
}

void WindowHook::detach()
{
    if (!m_hwnd)
        return;
    WindowHandle window = m_hwnd;
    // Cleared first, so a repeated detach, for example from the destructor after WM_DESTROY,
    // returns at once.
    m_hwnd = nullptr;
    auto found = registry().find(window);
    if (found == registry().end())
        return;
    std::erase(found->second.hooks, this);
    if (found->second.hooks.empty()) {
        if (platform::is_window(window))
            platform::set_window_proc(window, found->second.previous);
        registry().erase(found);
    }
}

int WindowHook::hooks_on(WindowHandle window)
{
    auto found = registry().find(window);
    return found == registry().end() ? 0 : int(found->second.hooks.size());
}

}
