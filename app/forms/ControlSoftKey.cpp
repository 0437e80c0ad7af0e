#include "app/forms/ControlSoftKey.h"

#include "pelmo/ui/ControlButtonImpl.h"
#include "pelmo/ui/Form.h"
#include "pelmo/ui/MenuItem.h"
#include "pelmo/ui/SoftKeyMenu.h"

namespace tonaro {

namespace {

// The soft-key entry of the key: offered to the form while the key is
// visible, refreshed when its text or state changes.
class SoftKeyAction final : public pelmo::ControlButtonImpl, public pelmo::MenuItemProvider {
public:
    explicit SoftKeyAction(ControlSoftKey& key)
        : ControlButtonImpl(key, false, false)
        , m_key(key)
    {
        set_offered(key.is_visible());
    }
    ~SoftKeyAction() override { set_offered(false); }

    void on_text_changed(std::u16string_view) override { refresh(); }
    void on_visible_changed(bool visible) override { set_offered(visible); }
    void on_enabled_changed(bool) override { refresh(); }

    pelmo::MenuItem menu_item() const override
    {
        pelmo::MenuItem item;
        item.name = m_key.name();
        item.text = m_key.text();
        item.enabled = m_key.is_enabled();
        item.owner = &m_key;
        // A placeholder makes the entry a sub-menu: the form fills it when
        // it opens.
        if (m_key.opens_menu()) {
            pelmo::MenuItem placeholder;
            placeholder.name = pelmo::soft_keys::fake_id;
            item.items.push_back(std::move(placeholder));
        }
        return item;
    }
    std::u16string_view slot_name() const override { return m_key.marker(); }
    int menu_id() const override { return 1000000 + m_key.z_order(); }

private:
    void set_offered(bool offered)
    {
        pelmo::Form* form = m_key.form();
        if (offered == m_offered || !form)
            return;
        m_offered = offered;
        if (offered)
            form->add_menu_provider(*this);
        else
            form->remove_menu_provider(*this);
    }
    void refresh()
    {
        if (m_offered && m_key.form())
            m_key.form()->refresh_menu_bar();
    }

    ControlSoftKey& m_key;
    bool m_offered { false };
};

}

ControlSoftKey::ControlSoftKey(pelmo::Container& owner, std::u16string_view name, std::u16string_view marker,
    Kind kind)
    : ControlButtonBase(owner, name)
    , m_marker(marker)
    , m_kind(kind)
{
    if (text().empty())
        set_text(u":)");
    make_action();
}

void ControlSoftKey::make_action()
{
    set_action_impl(nullptr);
    set_action_impl(std::make_unique<SoftKeyAction>(*this));
}

void ControlSoftKey::reload()
{
    ControlButtonBase::reload();
    if (text().empty())
        set_text(u":)");
    make_action();
}

void ControlSoftKey::activate(pelmo::Point)
{
    // The event goes to the owner (not to this key's own `command`, which
    // would click it again).
    Control::command(name()); // NOLINT(bugprone-parent-virtual-call): as said above
}

}
