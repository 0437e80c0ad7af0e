#pragma once
// The conversion progress form: runs a ring-tone job on its worker thread,
// shows its progress ("pbConverting", once per pass) and what it does
// ("frmConverting": "Converting1" while the level is measured, then
// "Converting2"), and closes by itself when the job has ended (the job
// tells it at once; the poll every 0.1 s is the fallback). "btnCancel"
// (or Esc, or closing the form) stops the job and removes what it wrote.

#include "app/forms/AppDialog.h"
#include "audio/RingToneJob.h"
#include "pelmo/ui/ControlButton.h"
#include "pelmo/ui/ControlLabel.h"
#include "pelmo/ui/ControlProgress.h"

namespace tonaro {

class FormConverting final : public AppDialog {
public:
    FormConverting(pelmo::Form& owner, pelmo::Properties& properties, RingToneJob& job,
        std::function<void()> on_outside_close = {});
    ~FormConverting() override;

    // Starts the job and runs the form until the job ends or is cancelled.
    // True when it ran to its end, false when the user cancelled it.
    bool run_modal();

    bool clicked(pelmo::Control& sender) override;
    void on_timer(pelmo::TimerId id) override;
    bool can_close() override;

    static constexpr double poll_seconds = 0.1;

protected:
    void on_escape() override { cancel(); }
    // Its one button, as on a Pocket PC where it has the focus.
    bool on_enter() override
    {
        cancel();
        return true;
    }

private:
    void cancel();
    // Shows the job's state and closes the form once the job has ended.
    void poll();

    RingToneJob& m_job;
    pelmo::ControlButton m_cancel { *this, u"btnCancel" };
    pelmo::ControlProgress m_progress { *this, u"pbConverting" };
    pelmo::ControlLabel m_status { *this, u"frmConverting" };
    pelmo::TimerId m_timer { 0 };
    bool m_second_pass_shown { false };
};

}
