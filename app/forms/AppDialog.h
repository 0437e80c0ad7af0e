#pragma once
// The base of the program's small modal forms (report, question, save
// name, conversion). A dialog ends itself through finish(); a close that
// comes from outside instead (the desktop window's close box, a signal)
// means the user wants the program to end, and the owner is told.

#include "pelmo/ui/ControlMenuMainImpl.h"
#include "pelmo/ui/Form.h"

#include <functional>

namespace tonaro {

class AppDialog : public pelmo::Form {
public:
    // `on_outside_close` is called (once per close) when the dialog is
    // closed by anything but finish().
    AppDialog(pelmo::Form& owner, pelmo::Properties& properties, std::u16string_view name,
        std::function<void()> on_outside_close);

    // Closes the dialog by its own decision.
    void finish();

    bool can_close() override;
    // Esc (the smartphone's Back), when no control takes it, answers the
    // dialog the way its cancelling button does; Enter, when no focused
    // button takes it, chooses the default button (on a smartphone the
    // buttons are soft keys and none takes the focus).
    bool on_keydown(pelmo::Key key) override;

    // Gives the focus to the control when it can take it.
    static void focus(pelmo::Control& control);

protected:
    // What Esc does; the base finishes the dialog.
    virtual void on_escape() { finish(); }
    // What Enter does; the base does nothing and leaves the key.
    virtual bool on_enter() { return false; }

    // "MenuMain": the soft keys of the dialog live in the form's menu bar.
    pelmo::ControlMenuMainImpl m_menu_main { *this, u"MenuMain" };

private:
    std::function<void()> m_on_outside_close;
    bool m_finishing { false };
};

}
