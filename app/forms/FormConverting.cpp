#include "app/forms/FormConverting.h"

#include "pelmo/platform/window/Messages.h"
#include "pelmo/ui/WindowNotice.h"

namespace tonaro {

namespace {

// The job's notice that it has ended, a message of this form's own.
constexpr uint32_t WM_TONARO_JOB_DONE = pelmo::platform::WM_APP + 0x53;

}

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
    const pelmo::WindowNotice done(window(), WM_TONARO_JOB_DONE, [this] { poll(); });
    m_job.set_done_notice(done.poster());
    m_job.start();
    do_modal();
    kill_timer(m_timer);
    m_timer = 0;
    return !m_job.was_cancelled();
}

void FormConverting::poll()
{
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

void FormConverting::on_timer(pelmo::TimerId id)
{
    if (id == m_timer)
        poll();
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
