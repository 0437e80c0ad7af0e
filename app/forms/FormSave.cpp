#include "app/forms/FormSave.h"

namespace tonaro {

FormSave::FormSave(pelmo::Form& owner, pelmo::Properties& properties, std::u16string_view prompt,
    std::u16string_view proposed, std::u16string_view folder, RingToneDialogs& dialogs,
    std::function<void()> on_outside_close)
    : AppDialog(owner, properties, u"FormSave", std::move(on_outside_close))
    , m_dialogs(dialogs)
    , m_folder(folder)
{
    m_prompt.set_text(prompt);
    m_name.set_text(proposed);
    m_name.set_selection(0, m_name.text().size());
    m_name.take_focus();
}

bool FormSave::clicked(pelmo::Control& sender)
{
    if (&sender == &m_ok) {
        accept();
        return true;
    }
    if (&sender == &m_cancel) {
        m_result.clear();
        finish();
        return true;
    }
    return AppDialog::clicked(sender);
}

bool FormSave::on_keydown(pelmo::Key key)
{
    if (AppDialog::on_keydown(key))
        return true;
    if (key != pelmo::Key::Enter)
        return false;
    accept();
    return true;
}

void FormSave::accept()
{
    m_result = m_name.text();
    if (!accept_ring_name(m_folder, m_result, m_dialogs))
        m_result.clear();
    finish();
}

}
