/*
 * A dialog form that tells its owner when it is closed from outside, and passes Enter and Esc to
 * on_enter and on_escape.
 */
#include "app/forms/AppDialog.h"

namespace tonaro {

AppDialog::AppDialog(pelmo::Form& owner, pelmo::Properties& properties, std::u16string_view name,
    std::function<void()> on_outside_close)
    : Form(&owner, properties, name)
    , m_on_outside_close(std::move(on_outside_close))
{
}

void AppDialog::finish()
{
    // The flag marks a close the dialog asked for itself, so can_close skips the outside-close
    // callback during it.
    m_finishing = true;
    close();
    m_finishing = false;
}

bool AppDialog::on_keydown(pelmo::Key key)
{
    if (Form::on_keydown(key))
        return true;
    if (key == pelmo::Key::Enter)
        return on_enter();
    if (key != pelmo::Key::Esc)
        return false;
    on_escape();
    return true;
}

void AppDialog::focus(pelmo::Control& control)
{
    if (control.wants_focus() && control.is_visible() && control.is_enabled())
        control.take_focus();
}

bool AppDialog::can_close()
{
    if (!m_finishing && m_on_outside_close)
        m_on_outside_close();
    return true;
}

}
