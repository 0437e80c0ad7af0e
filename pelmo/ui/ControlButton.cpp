/*
 * Builds the button's action from the factory, and rebuilds it after focus-wish or skin changes.
 */
#include "pelmo/ui/ControlButton.h"

#include "pelmo/ui/ButtonAction.h"

namespace pelmo {

ControlButton::ControlButton(Container& owner, std::u16string_view name, Binding binding)
    : ControlButtonBase(owner, name, binding)
{
    rebuild_action();
}

void ControlButton::rebuild_action()
{
    // Clears the old action before the factory runs, since the argument is built before
    // set_action_impl resets.
    set_action_impl(nullptr);
    set_action_impl(make_button_action(*this, current_button_edition()));
}

void ControlButton::set_want_focus(bool want)
{
    ControlButtonBase::set_want_focus(want);
    rebuild_action();
}

void ControlButton::reload()
{
    ControlButtonBase::reload();
    rebuild_action();
}

}
