#include "app/forms/MainPanels.h"

#include "pelmo/skin/Properties.h"

namespace tonaro {

pelmo::ControlWaveform* find_waveform(const pelmo::Container& container)
{
    return dynamic_cast<pelmo::ControlWaveform*>(container.find_child(u"wavWaveform"));
}

PanelFile::PanelFile(pelmo::Container& owner)
    : ControlPanel(owner, u"panelFile")
{
}

PanelOneButton::PanelOneButton(pelmo::Container& owner, std::u16string_view stage_name,
    std::u16string_view text_key)
    : ControlPanel(owner, u"panelOneButton")
    , action_key(container(), stage_name, marker_ok)
    , m_text_key(text_key)
{
    if (stage_name == u"Finish")
        redo_key = std::make_unique<ControlSoftKey>(container(), u"RedoStart", marker_menu);
    instruction.set_text(properties().translate(m_text_key));
}

void PanelOneButton::reload()
{
    ControlPanel::reload();
    instruction.set_text(properties().translate(m_text_key));
}

PanelExact::PanelExact(pelmo::Container& owner, std::u16string_view text_key)
    : ControlPanel(owner, u"panelExact")
    , m_text_key(text_key)
{
    left.set_want_focus(false);
    right.set_want_focus(false);
    if (m_text_key == u"Set_exact_finish")
        redo_key = std::make_unique<ControlSoftKey>(container(), u"RedoStart", marker_menu);
    instruction.set_text(properties().translate(m_text_key));
}

void PanelExact::reload()
{
    ControlPanel::reload();
    left.set_want_focus(false);
    right.set_want_focus(false);
    instruction.set_text(properties().translate(m_text_key));
}

pelmo::ControlButton* PanelExact::button_for(pelmo::Key key)
{
    switch (key) {
    case pelmo::Key::Left:
        return &left;
    case pelmo::Key::Right:
        return &right;
    case pelmo::Key::Enter:
        return &confirm;
    default:
        return nullptr;
    }
}

// A button holds itself down while Enter holds it and taps on its release;
// the arrow keys borrow that for the arrow buttons.
bool PanelExact::on_keydown(pelmo::Key key)
{
    if (pelmo::ControlButton* button = button_for(key))
        return button->ControlButtonBase::on_keydown(pelmo::Key::Enter);
    return ControlPanel::on_keydown(key);
}

bool PanelExact::on_keyup(pelmo::Key key)
{
    if (pelmo::ControlButton* button = button_for(key))
        return button->ControlButtonBase::on_keyup(pelmo::Key::Enter);
    return ControlPanel::on_keyup(key);
}

namespace {

constexpr std::u16string_view fade_out_name = u"chkFadeOut";

// Whether the section lists the control among its automatic ones.
bool lists_auto_control(const pelmo::Container& container, std::u16string_view name, std::u16string_view kind)
{
    pelmo::Properties& properties = container.properties();
    const uint32_t count = properties.auto_control_count(container.name());
    for (uint32_t i = 0; i < count; ++i) {
        const auto [listed, listed_kind] = properties.auto_control(container.name(), i);
        if (listed == name && listed_kind == kind)
            return true;
    }
    return false;
}

}

PanelSave::PanelSave(pelmo::Container& owner)
    : ControlPanel(owner, u"panelSave")
{
    update_fade_out_box();
}

PanelSave::~PanelSave() = default;

void PanelSave::reload()
{
    // A box the new skin does not hold cannot read it: it goes first.
    if (!lists_auto_control(container(), fade_out_name, u"Auto.CheckBox"))
        m_fade_out_box.reset();
    ControlPanel::reload();
    update_fade_out_box();
    m_shows_saved = false;
}

void PanelSave::update_fade_out_box()
{
    if (!lists_auto_control(container(), fade_out_name, u"Auto.CheckBox")) {
        m_fade_out_box.reset();
        return;
    }
    if (!m_fade_out_box)
        m_fade_out_box = std::make_unique<pelmo::ControlCheckBox>(container(), fade_out_name);
    m_fade_out_box->set_checked(m_fade_out);
}

pelmo::ControlLabel* PanelSave::hint() const
{
    return dynamic_cast<pelmo::ControlLabel*>(container().find_child(u"frmSaveHint"));
}

void PanelSave::show_saved(std::u16string_view text)
{
    m_shows_saved = true;
    if (pelmo::ControlLabel* label = hint())
        label->set_text(text);
}

void PanelSave::clear_saved()
{
    if (!m_shows_saved)
        return;
    m_shows_saved = false;
    // The skin's own note again.
    if (pelmo::ControlLabel* label = hint())
        label->reload();
}

void PanelSave::set_fade_out(bool on)
{
    m_fade_out = on;
    if (m_fade_out_box)
        m_fade_out_box->set_checked(on);
}

}
