#pragma once
// The shell's menu bar of a form window, shown in the bottom bar of the
// screen while its window is the active one: soft keys (two buttons) or a
// tool bar (buttons with images and texts). It is made from a menu-bar
// resource, the program's own (resources/) or the shell's (the two-soft-key
// bar 18100 of the smartphone edition).
//
// The bar answers the pen and the keys: F1 presses the first button, F2
// the last (the left and right soft keys). A button commands its owner with
// WM_COMMAND (sent) (wparam = the button's command, lparam = the bar); a drop-down
// button opens its pop-up menu above itself instead (the owner gets
// WM_INITMENUPOPUP first, then WM_COMMAND with the chosen entry's command,
// lparam 0). A bar that overrides the Back key (Esc on the desktop) passes
// its presses and releases to the owner as WM_HOTKEY.
//
// The bar is a child window of its owner: shown and hidden with it (and by
// show_window), destroyed with it. It is a bar window of the screen's
// bottom bar (BottomBar.h): the screen has it paint its buttons there and
// hands it the pen presses and soft keys made on the bar while its owner is
// the active window. User-interface thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pelmo/platform/window/HotKeys.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Menu.h"
#include "pelmo/platform/window/Messages.h"

namespace pelmo::platform {

// Where the bar's resource lives.
enum class MenuBarSource {
    Program, // resources/ (ids 117 to 121, 1117 to 1121)
    Shell, // the shell's own resources (18100)
};

// The shell's two-soft-key bar and its keys.
enum : uint32_t {
    IDR_SHELL_SOFT_KEYS = 18100,
    IDM_SHELL_SOFT_KEY_RIGHT = 18200,
    IDM_SHELL_SOFT_KEY_LEFT = 18201,
};

struct MenuBarButton {
    uint32_t command { 0 };
    std::u16string text;
    int image { -1 }; // index into the bar's images; -1 for none
    bool enabled { true };
    bool checked { false };
    bool drop_down { false };
    MenuHandle popup { nullptr }; // a drop-down's menu, owned by the bar
};

// The bar window; null (nothing made) for an unknown resource or owner.
WindowHandle create_menu_bar(WindowHandle owner, uint32_t resource_id,
    MenuBarSource source = MenuBarSource::Program);
// The bar of a window; null for none.
WindowHandle find_menu_bar(WindowHandle owner);

// -1 for a window that is no bar.
int menu_bar_button_count(WindowHandle bar);
std::optional<MenuBarButton> get_menu_bar_button(WindowHandle bar, int index);
// Appends a button; its pop-up menu now belongs to the bar.
bool menu_bar_add_button(WindowHandle bar, MenuBarButton button);
bool menu_bar_delete_button(WindowHandle bar, int index);
bool menu_bar_set_button_text(WindowHandle bar, uint32_t command, std::u16string_view text);
bool menu_bar_enable_button(WindowHandle bar, uint32_t command, bool enabled);
// The pop-up menu of the button with that command; null for none.
MenuHandle menu_bar_sub_menu(WindowHandle bar, uint32_t command);

// Adds the square images of a bitmap resource (a row of `image_size`
// pixel images) to the bar; returns the index of the first, or -1 when the
// bitmap does not exist or is not a row of such images.
int menu_bar_add_bitmap(WindowHandle bar, uint32_t bitmap_id, int image_size);
int menu_bar_image_count(WindowHandle bar);

// The Back key (VK_TBACK, Esc on the desktop) and its hot-key message: wparam is
// the hot-key id below, the low word of lparam the modifiers (MOD_KEYUP on
// release), the high word the key.
enum : uint32_t { HOTKEY_ID_BACK = 0xBACC };
bool menu_bar_override_back_key(WindowHandle bar, bool override_key);

// The shell's Back handling for a hot-key message: a focused edit window
// ("EDIT" or "CAPEDIT") gets the key as Backspace (a press deletes a
// character); otherwise, on the release, the shell goes back to the
// previous application (the desktop window is minimised).
bool send_back_to_focus_window(uint32_t message, uintptr_t wparam, intptr_t lparam);
// How often the shell went back to the previous application.
int shell_back_count();

}
