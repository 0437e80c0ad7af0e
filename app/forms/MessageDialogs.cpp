#include "app/forms/MessageDialogs.h"

namespace tonaro {

FormReport::FormReport(pelmo::Form& owner, pelmo::Properties& properties, std::u16string_view message,
    std::function<void()> on_outside_close)
    : AppDialog(owner, properties, u"FormReport", std::move(on_outside_close))
{
    m_message.set_text(message);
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

FormYesNo::FormYesNo(pelmo::Form& owner, pelmo::Properties& properties, std::u16string_view question,
    std::function<void()> on_outside_close)
    : AppDialog(owner, properties, u"FormYesNo", std::move(on_outside_close))
{
    m_question.set_text(question);
    focus(m_no);
}

bool FormYesNo::clicked(pelmo::Control& sender)
{
    if (&sender == &m_yes || &sender == &m_no) {
        m_answer = &sender == &m_yes;
        finish();
        return true;
    }
    return AppDialog::clicked(sender);
}

}
