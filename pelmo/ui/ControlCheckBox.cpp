/*
 * Adds a checked state to the button: properties give the state, a checked set of looks and a text
 * per state, and the shown text and looks follow the state. The action object is rebuilt after
 * property reads and focus changes, because its drawn and focusable flags are fixed when it is
 * built.
 */
#include "pelmo/ui/ControlCheckBox.h"

#include "pelmo/ui/ButtonAction.h"

namespace pelmo {

ControlCheckBox::ControlCheckBox(Container& owner, std::u16string_view name, Binding binding)
    : ControlButtonBase(owner, name, binding)
{
    read_check_box_properties();
    rebuild_action();
}

void ControlCheckBox::read_check_box_properties()
{
    if (binding() == Binding::NoProperties)
        return;
    m_checked = read_int(u"Checked", m_checked ? 1 : 0) != 0;
    m_checked_looks = read_looks(u"Checked");
    m_unchecked_text = read_text(u"Text", u"");
    m_checked_text = read_text(u"CheckedText", u"");
    // An empty CheckedText means both states show Text, so set_checked then skips swapping the
    // texts.
    if (m_checked_text.empty())
        m_checked_text = m_unchecked_text;
    show_state_text();
}

void ControlCheckBox::rebuild_action()
{
    // Clearing first destroys the old action, so a soft-key one withdraws its menu entry before
    // the new one is built and may register.
    set_action_impl(nullptr);
    set_action_impl(make_check_box_action(*this, current_button_edition()));
}

void ControlCheckBox::show_state_text()
{
    ControlButtonBase::set_text(m_checked ? m_checked_text : m_unchecked_text);
}

void ControlCheckBox::set_checked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    if (ControlButtonImpl* impl = action_object())
        impl->on_checked_changed(checked);
    if (m_checked_text != m_unchecked_text)
        show_state_text();
    invalidate();
    on_checked_changed();
}

void ControlCheckBox::on_checked_changed() { checked_changed(*this); }

void ControlCheckBox::set_state_text(std::u16string_view text, bool checked)
{
    (checked ? m_checked_text : m_unchecked_text) = text;
    show_state_text();
}

void ControlCheckBox::set_text(std::u16string_view text)
{
    m_unchecked_text = text;
    m_checked_text = text;
    ControlButtonBase::set_text(text);
}

void ControlCheckBox::activate(platform::Point point)
{
    // Toggling first means on_click and `clicked` already see the new state.
    set_checked(!m_checked);
    ControlButtonBase::activate(point);
}

const ControlCheckBox::Looks& ControlCheckBox::current_looks() const
{
    return m_checked ? m_checked_looks : ControlButtonBase::current_looks();
}

void ControlCheckBox::set_want_focus(bool want)
{
    ControlButtonBase::set_want_focus(want);
    rebuild_action();
}

void ControlCheckBox::reload()
{
    ControlButtonBase::reload();
    read_check_box_properties();
    rebuild_action();
}

}
