#pragma once
// The two message dialogs of the save workflow: FormReport shows one
// message with an OK button; FormYesNo asks one question (no unless "btnYes"
// answers it). Enter chooses the focused button, else OK or No; Esc (Back)
// is OK or No.

#include "app/forms/AppDialog.h"
#include "pelmo/ui/ControlButton.h"
#include "pelmo/ui/ControlLabel.h"

namespace tonaro {

class FormReport final : public AppDialog {
public:
    FormReport(pelmo::Form& owner, pelmo::Properties& properties, std::u16string_view message,
        std::function<void()> on_outside_close = {});
    bool clicked(pelmo::Control& sender) override;

protected:
    bool on_enter() override;

private:
    pelmo::ControlButton m_ok { *this, u"btnOk" };
    pelmo::ControlLabel m_message { *this, u"frmReport" };
};

class FormYesNo final : public AppDialog {
public:
    FormYesNo(pelmo::Form& owner, pelmo::Properties& properties, std::u16string_view question,
        std::function<void()> on_outside_close = {});
    bool clicked(pelmo::Control& sender) override;
    bool answer() const { return m_answer; }

protected:
    bool on_enter() override;

private:
    pelmo::ControlButton m_yes { *this, u"btnYes" };
    pelmo::ControlButton m_no { *this, u"btnNo" };
    pelmo::ControlLabel m_question { *this, u"frmReport" };
    bool m_answer { false };
};

}
