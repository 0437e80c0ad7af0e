#pragma once
// Menus as objects, as the platform keeps them: a pop-up menu is a list of
// entries that its owner may empty and refill, and an entry may open a
// pop-up menu of its own. track_popup_menu (WindowPopupMenu.h) shows one;
// just before a menu or a sub-menu appears, its owner window is sent
// WM_INITMENUPOPUP (wparam = the menu, lparam = its index in the parent
// menu), so that it can fill the menu with what is current.
//
// User-interface thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelmo::platform {

using MenuHandle = struct MenuRecord*;

// One entry: a command, a separator, or (with `popup`) a sub-menu.
struct MenuItem {
    std::u16string text;
    uint32_t command { 0 };
    bool enabled { true };
    bool checked { false };
    bool separator { false };
    MenuHandle popup { nullptr }; // owned by the menu that holds the entry
};

MenuHandle create_popup_menu();
// Destroys the menu and the sub-menus of its entries.
bool destroy_menu(MenuHandle menu);
bool is_menu(MenuHandle menu);

// Appends an entry; its sub-menu (if any) now belongs to this menu.
bool append_menu(MenuHandle menu, MenuItem item);
// Removes the entry at `index` and destroys its sub-menu.
bool delete_menu(MenuHandle menu, int index);
// Removes every entry (and destroys their sub-menus).
bool clear_menu(MenuHandle menu);
// -1 for a bad handle.
int get_menu_item_count(MenuHandle menu);
std::optional<MenuItem> get_menu_item(MenuHandle menu, int index);
// The sub-menu of the entry at `index`; null for none.
MenuHandle get_sub_menu(MenuHandle menu, int index);

}
