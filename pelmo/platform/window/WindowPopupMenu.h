#pragma once
// Pop-up menus: a list of entries in a small window at a point of the
// screen, with its own message loop like the platform's. A tap on an
// enabled entry (or Enter on the highlighted one) chooses it; a tap
// outside, Esc or the quit message dismisses the menu. An entry with
// sub-entries opens them as a pop-up of its own beside it.

#include <cstdint>
#include <string>
#include <vector>

#include "pelmo/platform/draw/Geometry.h"
#include "pelmo/platform/window/Menu.h"
#include "pelmo/platform/window/Messages.h"

namespace pelmo::platform {

struct MenuEntry {
    std::u16string text;
    uint32_t command { 0 };
    bool enabled { true };
    bool checked { false };
    bool separator { false };
    std::vector<MenuEntry> entries; // sub-entries
    MenuHandle popup { nullptr }; // or a sub-menu object, read when it opens
};

// Alignment of the menu to the point (the platform's flags).
enum : uint32_t {
    TPM_LEFTALIGN = 0x0000, // the point is the menu's left edge
    TPM_RIGHTALIGN = 0x0008, // the point is the menu's right edge
    TPM_TOPALIGN = 0x0000, // the point is the menu's top edge
    TPM_BOTTOMALIGN = 0x0020, // the point is the menu's bottom edge
};

// Returns the chosen entry's command, or 0 when the menu was dismissed.
// The menu stays inside the work area (between the bars); the rows of a
// long menu shrink to fit it.
uint32_t track_popup_menu(WindowHandle owner, const std::vector<MenuEntry>& entries, Point screen_point,
    uint32_t flags);
// The same for a menu object: the owner is sent WM_INITMENUPOPUP for the
// menu first, and for each sub-menu just before it opens.
uint32_t track_popup_menu(WindowHandle owner, MenuHandle menu, Point screen_point, uint32_t flags);

// The look shared by pop-up menus and the menu bar: the scale of the
// screen (1 at 240 pixels across, 2 at 480) and the height of one row.
int menu_scale();
int menu_row_height();
// Makes the pop-up menus' font ahead of the first menu (finding a font
// file is the slow part of a first menu); a menu bar does it when made.
void prepare_popup_menus();

}
