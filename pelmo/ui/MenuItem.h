#pragma once
// Menu entries of the soft-key menus and menu bars, and what offers them.
//
// A button whose action is a soft-key item is not drawn on the screen but
// offered to its form's menu bar as an entry: its action object is a
// MenuItemProvider that the form keeps (sorted by id) while the button is
// visible. The form's menu manager builds the bar from those providers.

#include <string>
#include <string_view>
#include <vector>

namespace pelmo {

class Control;

struct MenuItem {
    // The command name (the providing button's name); sent as the `command`
    // event when the entry is chosen.
    std::u16string name;
    std::u16string text;
    bool enabled { true };
    bool checked { false };
    bool separator { false };
    // Sub-entries (a "Menu" entry that the application fills when it opens).
    std::vector<MenuItem> items;
    // The control that owns the entry: `menu_opening` and `command` are
    // raised on it. Null for entries made by the application on the fly.
    Control* owner { nullptr };
};

class MenuItemProvider {
public:
    // The entry as it should show now (name, text, enabled, checked).
    virtual MenuItem menu_item() const = 0;
    // Where the entry goes: "" (the menu), "#smartphone_ok#" (the left soft
    // key) or "#smartphone_menu#".
    virtual std::u16string_view slot_name() const = 0;
    // 1000000 + the button's z-order; providers are kept sorted by it.
    virtual int menu_id() const = 0;

protected:
    ~MenuItemProvider() = default;
};

}
