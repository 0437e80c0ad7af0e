#pragma once
// The Pocket PC menu manager. With the new shell its bar (1117 to 1121)
// has two soft buttons, shared out like a smartphone's soft keys; with the
// old shell its bar (117 to 121) is a tool bar with one button per item,
// each with an image when the command has one. Items with sub-items drop
// their menu down; pop-ups are emptied and refilled from the current items
// whenever they open.

#include <cstdint>
#include <vector>

#include "pelmo/platform/window/Menu.h"
#include "pelmo/platform/window/Messages.h"
#include "pelmo/ui/MenuManager.h"
#include "pelmo/ui/SoftKeyMenu.h"

namespace pelmo {

class MenuManagerImplPocket final : public MenuManager {
public:
    MenuManagerImplPocket(Form& form, bool new_shell);
    // Destroys the bar and gives its id back to the pool.
    ~MenuManagerImplPocket() override;

    void on_command(uintptr_t wparam, intptr_t lparam) override;
    void on_menu_popup(uintptr_t wparam, intptr_t lparam) override;
    void on_hot_key(uintptr_t wparam, intptr_t lparam) override;
    void refresh(Form& form) override;
    void update(Form& form) override;
    void show(Form& form, bool visible) override;

private:
    void build();
    void rebuild();
    void load_bitmaps();
    void add_item_button(const MenuItem& item, int resource_id);
    void add_key_button(soft_keys::SoftKey& key);

    // What a drop-down button's pop-up shows when it opens.
    struct DropDown {
        platform::MenuHandle menu { nullptr };
        std::vector<MenuItem> items;
    };

    Form& m_form;
    bool m_new_shell;
    uint32_t m_resource_id { 0 };
    platform::WindowHandle m_bar { nullptr };
    int m_first_image { -1 };
    soft_keys::CommandTable m_commands;
    std::vector<DropDown> m_drop_downs;
};

}
