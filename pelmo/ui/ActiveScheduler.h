#pragma once
// The scheduler of active objects: the queue of notified objects and the
// list of pending one-shot timers, both driven through a hidden window so
// that they complete inside whatever message loop runs on the
// user-interface thread (nested modal loops included).

#include <cstdint>
#include <list>

#include "pelmo/platform/window/Messages.h"
#include "pelmo/system/AtomicCounter.h"
#include "pelmo/system/Lock.h"
#include "pelmo/ui/Active.h"

namespace pelmo {

// An active object that the scheduler's timer list can hold: it carries its
// due time (a tick count in milliseconds).
class CTimerActive : public CActive {
public:
    uint32_t due { 0 };
};

class CActiveScheduler {
public:
    // The hidden window's message meaning "the ready queue is not empty".
    static constexpr uint32_t WM_ACTIVE_READY = platform::WM_USER + 5;
    // The platform timer of the hidden window that serves every Timer.
    static constexpr uintptr_t timer_id = 1;
    // A timer due this far ahead or later arms no platform timer.
    static constexpr int32_t no_delay = 10000000;

    CActiveScheduler();
    virtual ~CActiveScheduler();
    CActiveScheduler(const CActiveScheduler&) = delete;
    CActiveScheduler& operator=(const CActiveScheduler&) = delete;

    void set_active(CActive& object);
    // Any thread.
    void notify(CActive& object);
    bool process_actives();
    void cancel(CActive& object);
    void start_timer(CTimerActive& timer, double seconds);
    void process_timers();

    int32_t active_count() const { return m_active_counter.value(); }
    platform::WindowHandle window() const { return m_window; }

private:
    static intptr_t window_proc(platform::WindowHandle window, uint32_t message, uintptr_t wparam,
        intptr_t lparam);

    Lock m_lock;
    AtomicCounter m_active_counter;
    std::list<CActive*> m_ready;
    std::list<CTimerActive*> m_timers;
    platform::WindowHandle m_window { nullptr };
};

}
