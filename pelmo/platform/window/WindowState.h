#pragma once
// Inside the window layer: the record of one window and the table of all.
// Handles are numbers that are never reused, so a stale handle from another
// thread can never reach a newer window.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "pelmo/platform/window/Window.h"

union SDL_Event;

namespace pelmo::platform::detail {

struct WindowState {
    WindowHandle handle { nullptr };
    ThreadId thread { 0 };
    std::u16string class_name;
    uint32_t class_style { 0 };
    WindowProc procedure { nullptr };
    std::u16string title;
    uint32_t style { 0 };
    WindowHandle parent { nullptr }; // parent of a child, owner of a popup
    std::vector<WindowHandle> children; // child windows, front first
    Rect rect {}; // parent client or screen coordinates
    void* data { nullptr };
    Bitmap surface;
    Rect invalid {};
    bool erase { false };
    bool ok_button { false };
    bool full_screen { false };
    uint32_t class_icon { 0 };
    std::vector<SoftKey> menu_bar;
    bool destroying { false };

    bool is_child() const { return (style & WS_CHILD) != 0; }
    bool visible() const { return (style & WS_VISIBLE) != 0; }
    bool enabled() const { return (style & WS_DISABLED) == 0; }
};

// Posted when another thread set a window's text: the owning thread takes
// the text from WindowSystem::posted_titles as it dispatches this.
inline constexpr uint32_t WM_POSTED_TEXT = 0x0398;

struct WindowSystem {
    // Guards the table and the posted titles (posts come from any thread);
    // everything else is used on the user-interface thread only.
    std::mutex mutex;
    std::unordered_map<WindowHandle, std::unique_ptr<WindowState>> table;
    // Texts set from other threads, waiting for their window's thread.
    std::unordered_map<WindowHandle, std::u16string> posted_titles;
    uintptr_t next_handle { 1 };
    std::unordered_map<std::u16string, WindowClass> classes;
    std::vector<WindowHandle> z_order; // top-level windows, front first
    WindowHandle active { nullptr };
    WindowHandle focus { nullptr };
    WindowHandle capture { nullptr };
    // Read from any thread (the fatal error report asks who it runs on).
    std::atomic<ThreadId> thread { 0 };
};

WindowSystem& windows();
// The record of a live window; null otherwise. The pointer stays valid until
// the window is destroyed (on the user-interface thread).
WindowState* find(WindowHandle window);
// The top-level window that holds a window (itself when top-level).
WindowHandle top_level_of(WindowHandle window);
// Whether the window and all its parents are visible.
bool really_visible(WindowHandle window);
// The window's surface at its size, made (white) when first drawn on: a
// window never painted, such as a stage's hidden panel, holds no pixels.
Bitmap& surface_of(WindowState& window);
// Whether the window and every parent it is a child of are enabled.
bool really_enabled(WindowHandle window);
// The window's position on the screen.
Rect screen_rect(WindowHandle window);

// The SDL event type that only wakes the user-interface thread.
uint32_t wake_event_type();
int screen_zoom_factor();
// The desktop window took a new size (the user, or the display's rotation):
// the screen takes it too and picks the nearest layout.
void window_resized(Size window_size);
// Turns one SDL event into posted messages (the input layer).
void handle_sdl_event(const SDL_Event& event);

// The screen composes again before it next waits or is read.
void screen_changed();
// Makes sure the screen exists (SDL, the queue hook of this thread).
void ensure_screen();
// Gives the screen a new size (surface, work area, desktop window).
void resize_screen(Size size);
// Makes a WM_PAINT for the first window that needs painting.
bool synthesize_paint(Message& message, const MessageFilter& filter);

}
