#pragma once
// The smartphone's menu manager: the shell's two-soft-key bar (18100), the
// left key for the form's "#smartphone_ok#" items, the right key for a
// "Menu" of all others; pop-ups at the key's bottom corner of the work area;
// the Back key taken as a hot key and passed to the form (or, in an edit
// field, to the field, where it deletes a character).

#include "pelmo/platform/window/Messages.h"
#include "pelmo/ui/MenuManager.h"
#include "pelmo/ui/SoftKeyMenu.h"

namespace pelmo {

class MenuManagerImplSmartphone final : public MenuManager {
public:
    explicit MenuManagerImplSmartphone(Form& form);
    ~MenuManagerImplSmartphone() override;

    void on_command(uintptr_t wparam, intptr_t lparam) override;
    void on_menu_popup(uintptr_t wparam, intptr_t lparam) override;
    void on_hot_key(uintptr_t wparam, intptr_t lparam) override;
    void refresh(Form& form) override;
    void update(Form& form) override;
    void show(Form& form, bool visible) override;

private:
    void press_key(bool left);

    Form& m_form;
    platform::WindowHandle m_bar { nullptr };
    bool m_keys_dirty { true };
    bool m_back_pending { false };
    soft_keys::CommandTable m_commands;
};

}
