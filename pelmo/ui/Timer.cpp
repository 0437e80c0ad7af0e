/*
 * Wraps a scheduler timer object so that a Timer can start, cancel and query a one-shot wait; when
 * the wait ends, run hands the Timer to its listener.
 */
#include "pelmo/ui/Timer.h"

#include "pelmo/platform/window/Messages.h"
#include "pelmo/ui/ActiveScheduler.h"
#include "pelmo/ui/Application.h"

namespace pelmo {

namespace {

CActiveScheduler* scheduler()
{
    Application* app = application();
    // Without an application there is no scheduler, and start then does nothing.
    return app ? &app->scheduler() : nullptr;
}

}

class Timer::ActiveObject final : public CTimerActive {
public:
    explicit ActiveObject(Timer& owner)
        : m_owner(owner)
    {
    }

    void run() override { m_owner.m_listener.on_timer(m_owner); }

    // Due at once: the next pass notifies it, and cancel then takes it out
    // of the ready queue before it runs.
    void do_cancel() override
    {
        due = platform::tick_count();
        if (CActiveScheduler* s = scheduler())
            s->process_timers();
    }

private:
    Timer& m_owner;
};

Timer::Timer(TimerListener& listener)
    : m_listener(listener)
    , m_active(std::make_unique<ActiveObject>(*this))
{
}

// Cancelling in the destructor keeps a pending run from reaching the listener through a destroyed
// Timer.
Timer::~Timer() { cancel(); }

void Timer::start(double seconds)
{
    if (CActiveScheduler* s = scheduler())
        s->start_timer(*m_active, seconds);
}

void Timer::cancel() { m_active->cancel(); }

bool Timer::is_active() const { return m_active->is_active(); }

}
