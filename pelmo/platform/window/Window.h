#pragma once
// Windows of the emulated device: a window table with window procedures and
// classes, the stacking order, the active window, keyboard focus, pointer
// capture, timers and the paint cycle. Every window paints into its own
// surface; the screen composes the visible ones in stacking order.
//
// Windows belong to the thread that creates them (the user-interface
// thread); only posting (post_message, and set_window_text, which posts)
// may be done from other threads.
// Top-level windows use screen coordinates, child windows (WS_CHILD) the
// client coordinates of their parent. A window has no frame: its client
// area is the whole window.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pelmo/platform/draw/DeviceContext.h"
#include "pelmo/platform/draw/Geometry.h"
#include "pelmo/platform/window/Messages.h"

namespace pelmo::platform {

using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);

// More message numbers of the platform.
enum : uint32_t {
    WM_SETTEXT = 0x000C, // lparam: const std::u16string_view*
    WM_ERASEBKGND = 0x0014,
    WM_SETTINGCHANGE = 0x001A,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_INITMENUPOPUP = 0x0117,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_HOTKEY = 0x0312,
};

// Class styles.
enum : uint32_t {
    CS_VREDRAW = 0x0001,
    CS_HREDRAW = 0x0002,
    CS_DBLCLKS = 0x0008,
};

// Window styles.
enum : uint32_t {
    WS_POPUP = 0x80000000u,
    WS_CHILD = 0x40000000u,
    WS_VISIBLE = 0x10000000u,
    WS_DISABLED = 0x08000000u,
    WS_CLIPCHILDREN = 0x02000000u,
    WS_BORDER = 0x00800000u,
    WS_SYSMENU = 0x00080000u,
    WS_TABSTOP = 0x00010000u,
};

// Default position or size for create_window.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// WM_ACTIVATE states (low word of wparam).
enum : uint32_t { WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2 };
// WM_SIZE kinds (wparam).
enum : uint32_t { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1 };
// Pointer message key state (wparam).
enum : uint32_t { MK_LBUTTON = 0x0001, MK_RBUTTON = 0x0002 };
// WM_COMMAND identifier of the platform OK button.
enum : uint32_t { IDOK = 1, IDCANCEL = 2 };

// The copy-data record of WM_COPYDATA (lparam points to it during the send).
struct CopyData {
    uintptr_t tag { 0 };
    uint32_t size { 0 }; // bytes
    const void* data { nullptr };
};

// Parameter packing of the platform: two signed 16-bit halves.
constexpr intptr_t make_lparam(int low, int high)
{
    return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(low))
        | (static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16));
}
constexpr int low_word(uintptr_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
constexpr int high_word(uintptr_t value) { return static_cast<uint16_t>((value >> 16) & 0xFFFF); }
// Signed halves: pointer positions may be negative.
constexpr int signed_low(intptr_t value) { return static_cast<int16_t>(value & 0xFFFF); }
constexpr int signed_high(intptr_t value) { return static_cast<int16_t>((value >> 16) & 0xFFFF); }
constexpr Point point_from_lparam(intptr_t value) { return { signed_low(value), signed_high(value) }; }

struct WindowClass {
    std::u16string name;
    uint32_t style { 0 };
    WindowProc procedure { nullptr };
    uint32_t icon { 0 }; // icon resource id (Icons.h); 0 for none
};

// Registers a class; false (and no effect) when the name is taken.
bool register_class(const WindowClass& window_class);
bool unregister_class(std::u16string_view name);

// Sends WM_CREATE (a result of -1 refuses the window) and, for a visible
// window, shows it. Null for an unknown class or a bad parent.
WindowHandle create_window(std::u16string_view class_name, std::u16string_view title, uint32_t style, int x,
    int y, int width, int height, WindowHandle parent);
// Destroys the window and its children (WM_DESTROY to each, parent first).
bool destroy_window(WindowHandle window);
// Whether the handle names a live window (any thread).
bool is_window(WindowHandle window);

intptr_t default_window_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
WindowProc get_window_proc(WindowHandle window);
// Returns the previous procedure.
WindowProc set_window_proc(WindowHandle window, WindowProc procedure);
// One pointer-sized value for the window's owner.
void set_window_data(WindowHandle window, void* data);
void* get_window_data(WindowHandle window);

// ---- Messages to windows ----
// Any thread. False when the window is gone or its queue is full.
bool post_message(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Calls the window procedure now (owning thread only; 0 when the window is
// gone or the caller is another thread).
intptr_t send_message(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Key presses of the keys that type a control character (Enter, Backspace,
// Esc, Tab) also post that character as WM_CHAR, next in the queue; other
// characters arrive from text input.
bool translate_message(const Message& message);
intptr_t dispatch_message(const Message& message);

// ---- Timers (WM_TIMER with wparam = id, periodic) ----
bool set_timer(WindowHandle window, uintptr_t id, uint32_t milliseconds);
bool kill_timer(WindowHandle window, uintptr_t id);

// ---- Text and identity ----
// Sends WM_SETTEXT (the default procedure stores the text) on the owning
// thread; from another thread it is posted, and the owning thread sends
// WM_SETTEXT when it dispatches it (the latest text wins).
bool set_window_text(WindowHandle window, std::u16string_view text);
std::u16string get_window_text(WindowHandle window);
std::u16string get_class_name(WindowHandle window);
uint32_t get_window_style(WindowHandle window);
// The icon resource id of the window's class; 0 for none.
uint32_t get_class_icon(WindowHandle window);
// The parent of a child, the owner of a popup; null for others.
WindowHandle get_parent(WindowHandle window);
// Top-level windows (popups included) in stacking order, front first.
std::vector<WindowHandle> top_level_windows();
// The first top-level window of a class (and, when given, a title).
WindowHandle find_window(std::u16string_view class_name, std::u16string_view title = {});

// ---- Geometry and visibility ----
enum ShowCommand { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_RESTORE = 9 };
// Returns whether the window was visible before.
bool show_window(WindowHandle window, ShowCommand command);
bool is_window_visible(WindowHandle window);
// Sends WM_MOVE and WM_SIZE for what changed; repaints when asked.
bool move_window(WindowHandle window, int x, int y, int width, int height, bool repaint);
// In the parent's coordinates (screen for top-level windows).
Rect get_window_rect(WindowHandle window);
// Always at 0,0.
Rect get_client_rect(WindowHandle window);
Point client_to_screen(WindowHandle window, Point point);
Point screen_to_client(WindowHandle window, Point point);
// The deepest visible window at a screen point; null for none.
WindowHandle window_from_point(Point screen_point);

// ---- Enabled state, activation, focus and capture ----
// Returns whether the window was disabled before.
bool enable_window(WindowHandle window, bool enable);
bool is_window_enabled(WindowHandle window);
// Brings a top-level window to the top, activates it and gives it the focus.
bool set_foreground_window(WindowHandle window);
WindowHandle get_foreground_window();
WindowHandle get_active_window();
// Returns the previous focus window.
WindowHandle set_focus(WindowHandle window);
WindowHandle get_focus();
// Returns the previous capture window.
WindowHandle set_capture(WindowHandle window);
bool release_capture();
WindowHandle get_capture();

// ---- Painting ----
// Adds a rectangle (client coordinates; null rect: all) to what must be
// repainted; WM_PAINT follows when nothing else is waiting.
bool invalidate_rect(WindowHandle window, const Rect* rect, bool erase);
bool validate_rect(WindowHandle window, const Rect* rect);
// Repaints now if anything is invalid.
bool update_window(WindowHandle window);
Rect get_update_rect(WindowHandle window);

struct PaintStruct {
    DeviceContext dc;
    Rect paint; // the invalid part, client coordinates
    bool erase { false };
};
// Fills in a context on the window's surface clipped to the invalid part
// and validates it.
bool begin_paint(WindowHandle window, PaintStruct& paint);
void end_paint(WindowHandle window, PaintStruct& paint);
// A context for drawing on the window outside of painting.
bool get_dc(WindowHandle window, DeviceContext& dc);
void release_dc(WindowHandle window, DeviceContext& dc);
// The window's own surface (its size), for tests and composition.
const Bitmap* window_surface(WindowHandle window);

// ---- Platform OK button and menu bar ----
// The platform OK button in the top bar of a top-level window; tapping it
// sends WM_COMMAND with IDOK to the window.
void set_ok_button(WindowHandle window, bool shown);
bool has_ok_button(WindowHandle window);

struct SoftKey {
    std::u16string text;
    uint32_t command { 0 }; // WM_COMMAND identifier sent when tapped
    bool enabled { true };
};
// The bottom bar of a top-level window: its soft keys, shown while the
// window is active. An empty list removes the bar.
void set_menu_bar(WindowHandle window, std::vector<SoftKey> keys);
std::vector<SoftKey> get_menu_bar(WindowHandle window);

// The thread that owns the windows; 0 before the first window.
ThreadId ui_thread();

}
