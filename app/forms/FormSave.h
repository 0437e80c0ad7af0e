#pragma once
// The save dialog: the prompt (where the ring tone goes), the proposed name
// in "edtName" selected whole and focused, "btnOk" and "btnCancel". "btnOk"
// checks the name (empty, too long for the folder, forbidden characters)
// and reports a refused one; the dialog then stays open with the typed
// name, its faulty part selected. A cancelled dialog ends with an empty
// result.

#include "app/forms/AppDialog.h"
#include "app/ringtone/RingToneNames.h"
#include "pelmo/ui/ControlButton.h"
#include "pelmo/ui/ControlEdit.h"
#include "pelmo/ui/ControlLabel.h"

#include <string>

namespace tonaro {

class FormSave final : public AppDialog {
public:
    FormSave(pelmo::Form& owner, pelmo::Properties& properties, std::u16string_view prompt,
        std::u16string_view proposed, std::u16string_view folder,
        std::function<void()> on_outside_close = {});

    // The accepted name; empty when the dialog was cancelled.
    const std::u16string& result() const { return m_result; }

    bool clicked(pelmo::Control& sender) override;
    // Enter, when the field does not take it, accepts the name.
    bool on_keydown(pelmo::Key key) override;

private:
    void accept();
    void report(NameProblem problem);

    std::function<void()> m_on_outside_close;
    std::u16string m_folder;
    std::u16string m_result;
    pelmo::ControlButton m_ok { *this, u"btnOk" };
    pelmo::ControlButton m_cancel { *this, u"btnCancel" };
    pelmo::ControlLabel m_prompt { *this, u"frmReport" };
    pelmo::ControlEdit m_name { *this, u"edtName" };
};

}
