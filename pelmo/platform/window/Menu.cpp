/*
 * Menus are heap records whose addresses serve as handles, and a process-wide set lists the live
 * ones. Every operation first checks that set and refuses a destroyed or unknown handle. Entries
 * own their sub-menus, so destroying a menu, deleting an entry or clearing a menu destroys the
 * sub-menus beneath them recursively.
 */
#include "pelmo/platform/window/Menu.h"

#include <memory>
#include <unordered_set>

namespace pelmo::platform {

struct MenuRecord {
    std::vector<MenuItem> items;
};

namespace {

// The live menus, so that a stale handle is refused instead of used.
std::unordered_set<MenuHandle>& live_menus()
{
    // Allocated once and never freed, so it stays usable during static destruction.
    static auto* menus = new std::unordered_set<MenuHandle>;
    return *menus;
}

void destroy_item(MenuItem& item)
{
    if (item.popup)
        destroy_menu(item.popup);
    // Clearing the pointer keeps the entry from naming a freed menu.
    item.popup = nullptr;
}

}

MenuHandle create_popup_menu()
{
    MenuHandle menu = new MenuRecord;
    live_menus().insert(menu);
    return menu;
}

bool destroy_menu(MenuHandle menu)
{
    if (!is_menu(menu))
        return false;
    live_menus().erase(menu);
    for (MenuItem& item : menu->items)
        destroy_item(item);
    delete menu;
    return true;
}

bool is_menu(MenuHandle menu) { return menu && live_menus().count(menu) > 0; }

bool append_menu(MenuHandle menu, MenuItem item)
{
    // Refuses a sub-menu that is not live or that is the menu itself.
    if (!is_menu(menu) || (item.popup && !is_menu(item.popup)) || item.popup == menu)
        return false;
    menu->items.push_back(std::move(item));
    return true;
}

bool delete_menu(MenuHandle menu, int index)
{
    if (!is_menu(menu) || index < 0 || index >= int(menu->items.size()))
        return false;
    destroy_item(menu->items[size_t(index)]);
    menu->items.erase(menu->items.begin() + index);
    return true;
}

bool clear_menu(MenuHandle menu)
{
    if (!is_menu(menu))
        return false;
    for (MenuItem& item : menu->items)
        destroy_item(item);
    menu->items.clear();
    return true;
}

int get_menu_item_count(MenuHandle menu) { return is_menu(menu) ? int(menu->items.size()) : -1; }

std::optional<MenuItem> get_menu_item(MenuHandle menu, int index)
{
    if (!is_menu(menu) || index < 0 || index >= int(menu->items.size()))
        return std::nullopt;
    // Returns a copy, but the copy's popup is still owned by this menu.
    return menu->items[size_t(index)];
}

MenuHandle get_sub_menu(MenuHandle menu, int index)
{
    std::optional<MenuItem> item = get_menu_item(menu, index);
    return item ? item->popup : nullptr;
}

}
