#pragma once
// What the menu managers share: the items a form's providers offer, the
// split of those items over the two soft keys, the table that turns menu
// command ids back into command names, and the filling of pop-up menus.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pelmo/platform/window/Menu.h"
#include "pelmo/platform/window/WindowPopupMenu.h"
#include "pelmo/ui/MenuItem.h"

namespace pelmo {

class Form;

namespace soft_keys {

// Slot names of the providers.
constexpr std::u16string_view ok_slot = u"#smartphone_ok#";
constexpr std::u16string_view menu_slot = u"#smartphone_menu#";
// Stands for an entry not filled in yet (a sub-menu until it opens).
constexpr std::u16string_view fake_id = u"#FakeId#";
// Command ids of menu entries start here.
constexpr uint32_t first_command_id = 100;

struct ProvidedItem {
    MenuItem item;
    std::u16string slot;
    int id { 0 };
};
// The form's items in provider order.
std::vector<ProvidedItem> collect(const Form& form);

// One soft key: its text and what it carries. A key with one item runs
// it (or opens its sub-menu); with several, it opens them as a menu.
struct SoftKey {
    std::u16string text;
    std::vector<MenuItem> items;
    bool empty() const { return items.empty(); }
};
struct SoftKeys {
    SoftKey left;
    SoftKey right;
};
// The left key carries the "#smartphone_ok#" items; the right key a
// "Menu" holding every other item (or, when that is one item that has
// sub-items of its own, that item itself).
SoftKeys split(const Form& form, const std::vector<ProvidedItem>& items);
// Whether pressing the key can do anything.
bool is_usable(const SoftKey& key);

// Command ids given out while a bar or menu is built, back to names.
class CommandTable {
public:
    void clear() { m_entries.clear(); }
    uint32_t add(const MenuItem& item);
    // Raises `command` with the entry's name on its owner (or the
    // form); false for an id that is no entry.
    bool raise(Form& form, uint32_t id) const;

private:
    struct Entry {
        std::u16string name;
        Control* owner { nullptr };
    };
    std::vector<Entry> m_entries;
};

// Before a sub-menu shows: its placeholders go and its owner (or the
// form) gets `menu_opening` to fill it.
void open_sub_menu(Form& form, MenuItem& item);
// Raises `command` with the item's name on its owner (or the form).
void run(Form& form, const MenuItem& item);
// Pop-up entries for items (sub-menus opened and nested), with command
// ids from the table.
std::vector<platform::MenuEntry> entries_of(Form& form, std::vector<MenuItem>& items, CommandTable& commands);
// The same into a menu object, emptied first.
void fill_menu(Form& form, platform::MenuHandle menu, std::vector<MenuItem>& items, CommandTable& commands);

std::u16string without_ampersands(std::u16string_view text);

}

}
