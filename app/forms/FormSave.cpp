/*
 * Runs the save dialog's name entry. The constructor fills in the prompt and the proposed name and
 * focuses the field. OK or Enter go through accept, which checks the typed name against the folder
 * and either keeps it and finishes, or reports the problem in a modal FormReport and reselects the
 * faulty span. Cancel finishes with an empty result.
 */
#include "app/forms/FormSave.h"

#include "app/forms/MessageDialogs.h"
#include "app/ringtone/RingToneMaker.h"

#include <string>

namespace tonaro {

FormSave::FormSave(pelmo::Form& owner, pelmo::Properties& properties, std::u16string_view prompt,
    std::u16string_view proposed, std::u16string_view folder, std::function<void()> on_outside_close)
    : AppDialog(owner, properties, u"FormSave", on_outside_close)
    , m_on_outside_close(std::move(on_outside_close))
    , m_folder(folder)
{
    m_prompt.set_text(prompt);
    m_name.set_text(proposed);
    // The whole proposed name is selected, so typing replaces it rather than appending.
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
    // The base dialog sees each key first; Enter accepts only when the base has not taken it.
    if (AppDialog::on_keydown(key))
        return true;
    if (key != pelmo::Key::Enter)
        return false;
    accept();
    return true;
}

void FormSave::accept()
{
    const std::u16string typed = m_name.text();
    const NameProblem problem = check_ring_name(m_folder, typed);
    if (problem == NameProblem::None) {
        m_result = typed;
        finish();
        return;
    }
    report(problem);
    // The typed name stays, its faulty part selected, for the user to mend.
    // A field with a window of its own (a smartphone's) takes the keys back
    // from the report's window first.
    focus(m_name);
    m_name.on_form_activated();
    const NameSpan span = name_problem_span(m_folder, typed, problem);
    m_name.set_selection(span.from, span.to);
}

void FormSave::report(NameProblem problem)
{
    std::u16string message = properties().translate(name_problem_key(problem));
    // For a TooLong problem, the folder's limit is put in for "%1"; a limit of 31 becomes "31".
    // The ASCII digits from to_string are widened one by one through the iterator constructor.
    if (problem == NameProblem::TooLong) {
        // The text names the limit as "%1".
        const std::string digits = std::to_string(longest_ring_name(m_folder));
        message = fill_in(std::move(message), std::u16string(digits.begin(), digits.end()));
    }
    // The report gets the same outside-close callback this dialog was given.
    FormReport dialog(*this, properties(), message, m_on_outside_close);
    dialog.do_modal();
}

}
