/*
 * Offers a button as an entry of its form's menu bar: the constructor registers it if the button
 * is visible, visibility changes add or withdraw it, text, enabled and checked changes ask the
 * form to redraw the bar, and the destructor withdraws it.
 */
#include "pelmo/ui/ControlButtonImplSoftKey.h"

#include "pelmo/ui/ControlButtonBase.h"
#include "pelmo/ui/ControlButtonImplClose.h"
#include "pelmo/ui/Form.h"

namespace pelmo {

namespace {

constexpr int first_menu_id = 1000000;

}

ControlButtonImplSoftKey::ControlButtonImplSoftKey(ControlButtonBase& button, Options options)
    : ControlButtonImpl(button, options.drawn, options.focusable)
    , m_slot(std::move(options.slot))
    , m_closes_form(options.closes_form)
{
    if (options.ok_registration)
        m_ok = std::make_unique<OkButtonRegistration>(button, options.drawn);
    set_offered(button.is_visible());
}

ControlButtonImplSoftKey::~ControlButtonImplSoftKey() { set_offered(false); }

void ControlButtonImplSoftKey::set_offered(bool offered)
{
    // m_offered changes only when the button has a form, so without one nothing is registered and
    // the flag keeps its old value.
    if (offered == m_offered)
        return;
    Form* form = button().form();
    if (!form)
        return;
    m_offered = offered;
    if (offered)
        form->add_menu_provider(*this);
    else
        form->remove_menu_provider(*this);
}

void ControlButtonImplSoftKey::refresh()
{
    Form* form = button().form();
    // Only a registered entry makes the bar refresh.
    if (m_offered && form)
        form->refresh_menu_bar();
}

void ControlButtonImplSoftKey::on_text_changed(std::u16string_view) { refresh(); }

void ControlButtonImplSoftKey::on_visible_changed(bool visible) { set_offered(visible); }

void ControlButtonImplSoftKey::on_enabled_changed(bool) { refresh(); }

void ControlButtonImplSoftKey::on_checked_changed(bool) { refresh(); }

void ControlButtonImplSoftKey::on_click()
{
    if (m_closes_form)
        post_form_close(button(), u"ControlButtonCloseSmartphone WM_CLOSE sent");
}

MenuItem ControlButtonImplSoftKey::menu_item() const
{
    MenuItem item;
    item.name = button().name();
    item.text = button().text();
    item.enabled = button().is_enabled();
    item.checked = button().is_checked();
    item.owner = &button();
    return item;
}

// Ids follow the button's z order, so a button at z order 3 gets 1000003.
int ControlButtonImplSoftKey::menu_id() const { return first_menu_id + button().z_order(); }

}
