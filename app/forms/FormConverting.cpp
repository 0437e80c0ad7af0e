#include "app/forms/FormConverting.h"

#include "pelmo/platform/window/Window.h"

namespace tonaro {

FormConverting::FormConverting(pelmo::Form& owner, pelmo::Properties& properties, RingToneJob& job,
    std::function<void()> on_outside_close)
    : AppDialog(owner, properties, u"FormConverting", std::move(on_outside_close))
    , m_job(job)
{
    m_status.set_text(properties.translate(u"Converting1"));
    focus(m_cancel);
}

FormConverting::~FormConverting() { kill_timer(m_timer); }

bool FormConverting::run_modal()
{
    m_timer = set_timer(poll_seconds);
    // The job's end is looked at at once, not at the next poll.
    const pelmo::platform::WindowHandle window = this->window();
    const pelmo::TimerId timer = m_timer;
    m_job.set_done_notice(
        [window, timer] { pelmo::platform::post_message(window, pelmo::platform::WM_TIMER, timer, 0); });
    m_job.start();
    do_modal();
    kill_timer(m_timer);
    m_timer = 0;
    return !m_job.was_cancelled();
}

void FormConverting::on_timer(pelmo::TimerId id)
{
    if (id == m_timer) {
        // The job only stores; the label and the bar change here, on the
        // user-interface thread.
        if (m_job.second_pass_began() && !m_second_pass_shown) {
            m_second_pass_shown = true;
            m_status.set_text(properties().translate(u"Converting2"));
        }
        m_progress.set_value(m_job.progress());
        if (m_job.is_done() || !m_job.is_running())
            finish();
    }
    AppDialog::on_timer(id);
}

void FormConverting::cancel()
{
    m_job.cancel();
    finish();
}

bool FormConverting::clicked(pelmo::Control& sender)
{
    if (&sender == &m_cancel) {
        cancel();
        return true;
    }
    return AppDialog::clicked(sender);
}

bool FormConverting::can_close()
{
    // However the form is closed while the job runs, the job stops and
    // leaves nothing behind.
    if (m_job.is_running() && !m_job.is_done())
        m_job.cancel();
    return AppDialog::can_close();
}

}
