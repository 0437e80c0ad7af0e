#pragma once
// What the program looks up in its skins: every form and the controls it
// creates by name in each, with the kind of control that reads them, and
// the texts the program puts into labels at run time. The skin checks
// read all of it at every screen variant.

#include <string>
#include <vector>

namespace skin_check {

enum class Kind {
    Button,
    CheckBox,
    Label,
    Picture,
    Panel,
    FileList, // the browser's grid: scroll area, grid and file list reads
    PositionBar,
    Waveform, // automatic ("Auto.Waveform"): background, insets, colours
    Progress,
    Edit,
    SoftKey, // a soft-key item control: common reads and its text
    MenuMain,
};

struct NamedControl {
    std::u16string name;
    Kind kind;
    // The program sets it not to take the focus (the nudge arrows).
    bool no_focus { false };
};

struct Section {
    std::u16string name;
    std::vector<NamedControl> controls;
};

// The forms the program builds, and the panels' sections (named by each
// panel's "FormTemplate"), with the controls it creates by name. Automatic
// controls are found in the skin itself, the check boxes the program makes
// when a skin lists them ("Auto.CheckBox") among them.
inline const std::vector<Section>& main_skin_sections()
{
    static const std::vector<Section> sections = {
        { u"FormMain",
            { { u"MenuMain", Kind::MenuMain }, { u"panelFile", Kind::Panel },
                { u"panelOneButton", Kind::Panel }, { u"panelExact", Kind::Panel },
                { u"panelSave", Kind::Panel }, { u"pbPosition", Kind::PositionBar } } },
        { u"FormConverting",
            { { u"MenuMain", Kind::MenuMain }, { u"btnCancel", Kind::Button },
                { u"pbConverting", Kind::Progress }, { u"frmConverting", Kind::Label } } },
        { u"FormReport",
            { { u"MenuMain", Kind::MenuMain }, { u"btnOk", Kind::Button }, { u"frmReport", Kind::Label } } },
        { u"FormYesNo",
            { { u"MenuMain", Kind::MenuMain }, { u"btnYes", Kind::Button }, { u"btnNo", Kind::Button },
                { u"frmReport", Kind::Label } } },
        { u"FormSave",
            { { u"MenuMain", Kind::MenuMain }, { u"btnOk", Kind::Button }, { u"btnCancel", Kind::Button },
                { u"frmReport", Kind::Label }, { u"edtName", Kind::Edit } } },
    };
    return sections;
}

// The panels' own controls, by the panel's name in FormMain.
inline const std::vector<Section>& panel_sections()
{
    static const std::vector<Section> sections = {
        { u"panelFile",
            { { u"Menu", Kind::SoftKey }, { u"Select", Kind::SoftKey }, { u"frmFolder", Kind::Label },
                { u"lstFiles", Kind::FileList } } },
        // Both one-button stages: each makes the soft key named after it.
        { u"panelOneButton",
            { { u"Cancel", Kind::SoftKey }, { u"Start", Kind::SoftKey }, { u"Finish", Kind::SoftKey },
                { u"btnBig", Kind::Button }, { u"frmTextRingtone", Kind::Label } } },
        { u"panelExact",
            { { u"Cancel", Kind::SoftKey }, { u"Confirm", Kind::SoftKey }, { u"frmConfirm", Kind::Label },
                { u"btnConfirm", Kind::Button }, { u"btnLeft", Kind::Button, true },
                { u"btnRight", Kind::Button, true } } },
        { u"panelSave",
            { { u"Cancel", Kind::SoftKey }, { u"chkPlay", Kind::CheckBox }, { u"btnSave", Kind::Button },
                { u"btnAssign", Kind::Button }, { u"btnExit", Kind::Button } } },
    };
    return sections;
}

// The About form of the dialogs skin: built by the framework from its
// automatic controls alone.
inline const std::vector<Section>& dialogs_skin_sections()
{
    static const std::vector<Section> sections = { { u"FormAbout", {} } };
    return sections;
}

// Language keys whose texts the program puts into a label (section,
// control). A prompt is followed by a blank and a folder.
struct RuntimeText {
    std::u16string section;
    std::u16string control;
    std::vector<std::u16string> keys;
    bool followed_by_folder { false };
};

inline const std::vector<RuntimeText>& runtime_texts()
{
    static const std::vector<RuntimeText> texts = {
        { u"panelOneButton", u"frmTextRingtone", { u"StartRingtone", u"FinishRingtone" } },
        { u"panelExact", u"frmConfirm", { u"Set_exact_start", u"Set_exact_finish" } },
        { u"FormConverting", u"frmConverting", { u"Converting1", u"Converting2" } },
        { u"FormReport", u"frmReport",
            { u"Same_name", u"Can't_make_ringtone", u"Empty_name", u"Too_long_name", u"Bad_name",
                u"Folder_unreadable", u"Song_ended", u"Invalid_media_type" } },
        { u"FormYesNo", u"frmReport", { u"Replace_existing_file", u"Discard_selection" } },
        { u"FormSave", u"frmReport", { u"Ringtone_will_be_saved", u"Ringtone_will_be_assigned" }, true },
    };
    return texts;
}

}
