/*
 * Builds the report and yes/no dialogs on AppDialog. Each constructor sets its label and focuses
 * one button. clicked finishes on the dialog's own buttons and passes any other control to
 * AppDialog. on_enter finishes as OK or No.
 */
#include "app/forms/MessageDialogs.h"

namespace tonaro {

FormReport::FormReport(pelmo::Form& owner, pelmo::Properties& properties, std::u16string_view message,
    std::function<void()> on_outside_close)
    : AppDialog(owner, properties, u"FormReport", std::move(on_outside_close))
{
    m_message.set_text(message);
    // The focus starts on OK.
    focus(m_ok);
}

bool FormReport::clicked(pelmo::Control& sender)
{
    if (&sender == &m_ok) {
        finish();
        return true;
    }
    return AppDialog::clicked(sender);
}

bool FormReport::on_enter()
{
    finish();
    return true;
}

FormYesNo::FormYesNo(pelmo::Form& owner, pelmo::Properties& properties, std::u16string_view question,
    std::function<void()> on_outside_close)
    : AppDialog(owner, properties, u"FormYesNo", std::move(on_outside_close))
{
    m_question.set_text(question);
    // The focus starts on No, so a hasty Enter declines.
    focus(m_no);
}

bool FormYesNo::clicked(pelmo::Control& sender)
{
    if (&sender == &m_yes || &sender == &m_no) {
        // The answer is true only for Yes.
        m_answer = &sender == &m_yes;
        finish();
        return true;
    }
    return AppDialog::clicked(sender);
}

// No button has the focus (a smartphone's are soft keys): the one the
// focus starts on, as Esc does.
bool FormYesNo::on_enter()
{
    m_answer = false;
    finish();
    return true;
}

}
