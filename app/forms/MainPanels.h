#pragma once
// The six panels of the main form, one per stage. Each carries its skin
// section (the panel's "FormTemplate") with the controls the application
// looks up by name, and its soft keys.

#include "app/browser/FileList.h"
#include "app/forms/ControlSoftKey.h"
#include "pelmo/ui/ControlButton.h"
#include "pelmo/ui/ControlCheckBox.h"
#include "pelmo/ui/ControlLabel.h"
#include "pelmo/ui/ControlPanel.h"
#include "pelmo/ui/ControlWaveform.h"

#include <memory>
#include <string>

namespace tonaro {

// The marking panels' waveform ("wavWaveform"), made by the panel from its
// skin section's automatic controls; null when the section has none. Looked
// up each time: a skin reload makes the automatic controls anew.
pelmo::ControlWaveform* find_waveform(const pelmo::Container& container);

// The file stage: the browser with its folder title.
class PanelFile final : public pelmo::ControlPanel {
public:
    explicit PanelFile(pelmo::Container& owner);

    ControlSoftKey menu_key { container(), u"Menu", marker_menu, ControlSoftKey::Kind::Menu };
    ControlSoftKey select_key { container(), u"Select", marker_ok };
    pelmo::ControlLabel folder_title { container(), u"frmFolder" };
    FileList list { container(), u"lstFiles" };
};

// The start and finish stages: the big button and the instruction above
// it. Both read the skin's "panelOneButton"; the stage's name ("Start",
// "Finish") names its action key, which is also the command it sends.
class PanelOneButton final : public pelmo::ControlPanel {
public:
    PanelOneButton(pelmo::Container& owner, std::u16string_view stage_name, std::u16string_view text_key);
    void reload() override;

    ControlSoftKey cancel_key { container(), u"Cancel", marker_menu };
    ControlSoftKey action_key;
    pelmo::ControlButton big { container(), u"btnBig" };
    pelmo::ControlLabel instruction { container(), u"frmTextRingtone" };
    // The finish stage's step back: "RedoStart" marks the start again.
    std::unique_ptr<ControlSoftKey> redo_key;
    // The stretch around the played position: an automatic control
    // ("Auto.Waveform"), so a skin without it loads; null then.
    pelmo::ControlWaveform* waveform() const { return find_waveform(container()); }

private:
    std::u16string m_text_key;
};

// The exact-start and exact-finish stages (both read the skin's
// "panelExact"): the mark loops while it is nudged with the arrow buttons
// (or the Left and Right keys) and confirmed (or Enter). A key press holds
// its button down; the release taps it.
class PanelExact final : public pelmo::ControlPanel {
public:
    PanelExact(pelmo::Container& owner, std::u16string_view text_key);
    void reload() override;
    bool on_keydown(pelmo::Key key) override;
    bool on_keyup(pelmo::Key key) override;

    const std::u16string& text_key() const { return m_text_key; }

    ControlSoftKey cancel_key { container(), u"Cancel", marker_menu };
    ControlSoftKey confirm_key { container(), u"Confirm", marker_ok };
    pelmo::ControlLabel instruction { container(), u"frmConfirm" };
    pelmo::ControlButton confirm { container(), u"btnConfirm" };
    pelmo::ControlButton left { container(), u"btnLeft" };
    pelmo::ControlButton right { container(), u"btnRight" };
    // The exact-finish stage's step back: "RedoStart" marks the start again
    // and keeps the finish.
    std::unique_ptr<ControlSoftKey> redo_key;
    // The loop and the mark, as in the one-button stages.
    pelmo::ControlWaveform* waveform() const { return find_waveform(container()); }

private:
    pelmo::ControlButton* button_for(pelmo::Key key);

    std::u16string m_text_key;
};

// A check box the skin may leave out: made by the panel when its section
// lists it among the automatic controls (kind "Auto.CheckBox"), so that an
// older skin without it still loads; null then. Unlike the automatic
// controls pelmo makes, it takes the focus. The tick is remembered: the box
// shows it, also when a skin reload brings a box of its own; without a box
// it is kept, unshown.
class OptionalCheckBox {
public:
    explicit OptionalCheckBox(std::u16string_view name)
        : m_name(name)
    {
    }
    pelmo::ControlCheckBox* box() const { return m_box.get(); }
    bool ticked() const { return m_ticked; }
    void set_ticked(bool on);
    // Ticked and shown.
    bool applies() const { return m_box && m_ticked; }
    // Before the panel reloads: a box the new skin does not hold goes.
    void drop_if_unlisted(const pelmo::Container& container);
    // After: made (or dropped) as the skin says.
    void update(pelmo::Container& container);

private:
    std::u16string m_name;
    std::unique_ptr<pelmo::ControlCheckBox> m_box;
    bool m_ticked { false };
};

// The save stage: the preview box, the fade boxes and the three actions.
class PanelSave final : public pelmo::ControlPanel {
public:
    explicit PanelSave(pelmo::Container& owner);
    ~PanelSave() override;
    void reload() override;

    ControlSoftKey cancel_key { container(), u"Cancel", marker_menu };
    // The step back: "RedoFinish" marks the finish again, keeping the start.
    ControlSoftKey redo_key { container(), u"RedoFinish", marker_menu };
    pelmo::ControlCheckBox play { container(), u"chkPlay" };
    pelmo::ControlButton save { container(), u"btnSave" };
    pelmo::ControlButton assign { container(), u"btnAssign" };
    pelmo::ControlButton exit { container(), u"btnExit" };

    // The fade boxes ("chkFadeOut", "chkFadeIn"), each optional.
    pelmo::ControlCheckBox* fade_out_box() const { return m_fade_out.box(); }
    bool fade_out() const { return m_fade_out.ticked(); }
    void set_fade_out(bool on) { m_fade_out.set_ticked(on); }
    // The note over the boxes ("frmSaveHint", an automatic label; null in
    // a skin without it). After a save it says where the ring tone went.
    pelmo::ControlLabel* hint() const;
    void show_saved(std::u16string_view text);
    void clear_saved();
    bool shows_saved() const { return m_shows_saved; }
    // The ring tone fades out: the box is there and ticked.
    bool fades_out() const { return m_fade_out.applies(); }
    pelmo::ControlCheckBox* fade_in_box() const { return m_fade_in.box(); }
    bool fade_in() const { return m_fade_in.ticked(); }
    void set_fade_in(bool on) { m_fade_in.set_ticked(on); }
    bool fades_in() const { return m_fade_in.applies(); }

private:
    OptionalCheckBox m_fade_out { u"chkFadeOut" };
    OptionalCheckBox m_fade_in { u"chkFadeIn" };
    bool m_shows_saved { false };
};

}
