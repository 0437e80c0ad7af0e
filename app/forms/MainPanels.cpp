/*
 * Builds the stage panels on their skin sections and keeps their text and optional controls in
 * step with skin reloads. Each reload first runs the base reload, then sets the instruction text
 * again from its language key; the exact panels also take the arrow buttons out of the focus order
 * again. Optional check boxes are made or dropped by reading the section's list of automatic
 * controls, and their tick is kept across reloads. The save panel's hint label is looked up by
 * name on each use, never held.
 */
#include "app/forms/MainPanels.h"

#include "pelmo/skin/Properties.h"

namespace tonaro {

pelmo::ControlWaveform* find_waveform(const pelmo::Container& container)
{
    // The dynamic_cast gives null both when no such child exists and when the child is not a
    // waveform.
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
    // Only the finish panel gets a redo key; the start panel's redo_key stays null.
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
    // The arrow buttons never take the focus; their keys reach them through on_keydown and
    // on_keyup. This is set again on each reload.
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
    // The qualified call runs ControlButtonBase's handler directly, even if ControlButton
    // overrides it, and passes Enter so the press holds the button. Keys with no button go to the
    // panel.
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

// Whether the section lists the control among its automatic ones.
bool lists_auto_control(const pelmo::Container& container, std::u16string_view name, std::u16string_view kind)
{
    pelmo::Properties& properties = container.properties();
    // A linear scan of the section's list; the name and the kind must both match, so a control
    // listed under another kind does not count.
    const uint32_t count = properties.auto_control_count(container.name());
    for (uint32_t i = 0; i < count; ++i) {
        const auto [listed, listed_kind] = properties.auto_control(container.name(), i);
        if (listed == name && listed_kind == kind)
            return true;
    }
    return false;
}

}

void OptionalCheckBox::set_ticked(bool on)
{
    // The tick is stored even without a box, so a later update can show it.
    m_ticked = on;
    if (m_box)
        m_box->set_checked(on);
}

void OptionalCheckBox::drop_if_unlisted(const pelmo::Container& container)
{
    if (!lists_auto_control(container, m_name, u"Auto.CheckBox"))
        m_box.reset();
}

void OptionalCheckBox::update(pelmo::Container& container)
{
    // When the section does not list the box, it is dropped but the tick is kept.
    if (!lists_auto_control(container, m_name, u"Auto.CheckBox")) {
        m_box.reset();
        return;
    }
    // The box is made only when absent; an existing one is kept and re-ticked.
    if (!m_box)
        m_box = std::make_unique<pelmo::ControlCheckBox>(container, m_name);
    m_box->set_checked(m_ticked);
}

PanelSave::PanelSave(pelmo::Container& owner)
    : ControlPanel(owner, u"panelSave")
{
    m_fade_out.update(container());
    m_fade_in.update(container());
}

PanelSave::~PanelSave() = default;

void PanelSave::reload()
{
    // A box the new skin does not hold cannot read it: it goes first.
    m_fade_out.drop_if_unlisted(container());
    m_fade_in.drop_if_unlisted(container());
    ControlPanel::reload();
    m_fade_out.update(container());
    m_fade_in.update(container());
    // With the flag false, clear_saved does nothing until show_saved runs again.
    m_shows_saved = false;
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
    // Only a save note is cleared; the skin's own note is otherwise left as it is.
    if (!m_shows_saved)
        return;
    m_shows_saved = false;
    // The skin's own note again (none where it shares a place).
    if (pelmo::ControlLabel* label = hint()) {
        // Emptied before the reload, so a label whose skin gives no text does not keep the save's
        // text.
        label->set_text(u"");
        label->reload();
    }
}

}
