#pragma once
// The soft-key item action: the button is offered to its form's menu bar
// as an entry (command name = the button's name, its text, enabled state
// and, for a check box, checked state) while the button is visible. The
// entry's slot decides where it goes: "" the menu, "#smartphone_ok#" the
// left soft key, "#smartphone_menu#" the menu key. Variants also stand for
// the platform OK button, or close the form when chosen.

#include <memory>
#include <string>

#include "pelmo/ui/ControlButtonImpl.h"
#include "pelmo/ui/MenuItem.h"
#include "pelmo/ui/OkButtonRegistration.h"

namespace pelmo {

class ControlButtonImplSoftKey final : public ControlButtonImpl, public MenuItemProvider {
public:
    struct Options {
        std::u16string slot;
        bool drawn { false };
        bool focusable { false };
        bool ok_registration { false };
        bool closes_form { false };
    };

    ControlButtonImplSoftKey(ControlButtonBase& button, Options options);
    ~ControlButtonImplSoftKey() override;

    void on_text_changed(std::u16string_view text) override;
    void on_visible_changed(bool visible) override;
    void on_enabled_changed(bool enabled) override;
    void on_checked_changed(bool checked) override;
    void on_click() override;

    MenuItem menu_item() const override;
    std::u16string_view slot_name() const override { return m_slot; }
    int menu_id() const override;

private:
    void set_offered(bool offered);
    void refresh();

    std::u16string m_slot;
    bool m_closes_form;
    bool m_offered { false };
    std::unique_ptr<OkButtonRegistration> m_ok;
};

}
