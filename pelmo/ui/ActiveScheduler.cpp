/*
 * Drives active objects through a lock-guarded ready list and a hidden popup window. notify()
 * queues an object and posts WM_ACTIVE_READY, and the window procedure then calls
 * process_actives() on the user-interface thread, which pops objects one by one and calls run().
 * Timers wait in m_timers with a due tick. process_timers() notifies the due ones and arms one
 * platform timer for the nearest of the rest. The counter counts objects from set_active until
 * they run or are cancelled, and it must be zero at destruction.
 */
#include "pelmo/ui/ActiveScheduler.h"

#include <algorithm>
#include <string>

#include "pelmo/platform/window/Window.h"
#include "pelmo/system/FatalError.h"

namespace pelmo {

using namespace platform;

namespace {

std::u16string decimal(long value)
{
    std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

constexpr std::u16string_view class_name = u"CActive";

}

CActiveScheduler::CActiveScheduler()
{
    // Horizontal and vertical redraw and double clicks (11), as every
    // window class of the framework.
    register_class({ std::u16string(class_name), CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, window_proc });
    m_window = create_window(class_name, u"CActive", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
        CW_USEDEFAULT, nullptr);
    // The window procedure finds the scheduler through this data. The destructor clears it before
    // destroying the window, so a late message reaches only the default procedure.
    set_window_data(m_window, this);
}

CActiveScheduler::~CActiveScheduler()
{
    if (int32_t count = m_active_counter.value(); count != 0)
        fatal_error(u"Some active objects still live while scheduler is terminating active_counter="
                + decimal(count),
            u"");
    set_window_data(m_window, nullptr);
    destroy_window(m_window);
    m_ready.clear();
    m_timers.clear();
}

void CActiveScheduler::set_active(CActive& object)
{
    if (object.m_active)
        fatal_error(u"Object " + decimal(object.id()) + u" is already active",
            u"CActiveScheduler::set_active()");
    object.m_active = true;
    m_active_counter.increment();
}

void CActiveScheduler::notify(CActive& object)
{
    if (!object.m_active)
        fatal_error(u"Active object " + decimal(object.id()) + u" is not active",
            u"CActiveScheduler::notify()");
    ScopedLock guard(m_lock);
    // The list is touched only under the lock, since notify may come from any thread.
    m_ready.push_back(&object);
    // One message per notification; later ones may find the queue empty.
    post_message(m_window, WM_ACTIVE_READY, 0, 0);
}

bool CActiveScheduler::process_actives()
{
    for (;;) {
        CActive* object = nullptr;
        {
            ScopedLock guard(m_lock);
            if (m_ready.empty())
                break;
            object = m_ready.front();
            // Only one object is popped per pass, so objects notified during a run() are handled
            // by the same call.
            m_ready.pop_front();
        }
        if (!object->m_active)
            fatal_error(u"Active object " + decimal(object->id()) + u" is not marked active",
                u"CActiveScheduler::process_actives()");
        object->m_active = false;
        m_active_counter.decrement();
        // Never under the lock: run() may notify again.
        object->run();
    }
    return true;
}

void CActiveScheduler::cancel(CActive& object)
{
    // do_cancel must lead to notify. The loop then takes only this window's ready messages,
    // without dispatching them, until the object shows up in the ready list, and removes it there
    // without calling run().
    object.do_cancel();
    int taken = 0;
    bool quit = false;
    int quit_code = 0;
    for (;;) {
        {
            ScopedLock guard(m_lock);
            auto found = std::find(m_ready.begin(), m_ready.end(), &object);
            if (found != m_ready.end()) {
                m_ready.erase(found);
                object.m_active = false;
                m_active_counter.decrement();
                break;
            }
        }
        Message message;
        if (!get_message(message, MessageFilter { m_window, WM_ACTIVE_READY, WM_ACTIVE_READY })) {
            quit = true;
            // get_message returns false on a quit message, whose wparam is the exit code; it is
            // kept to be posted again.
            quit_code = int(message.wparam);
            break;
        }
        ++taken;
    }
    // The ready messages taken here were not dispatched: one more lets the
    // other notified objects run.
    if (taken > 0)
        post_message(m_window, WM_ACTIVE_READY, 0, 0);
    // The quit message belongs to the running loop; give it back.
    if (quit)
        post_quit_message(quit_code);
}

void CActiveScheduler::start_timer(CTimerActive& timer, double seconds)
{
    if (timer.m_active)
        cancel(timer);
    // The delay is rounded to milliseconds, so 1.5 s gives 1500. A tick of 4294967000 plus 1500
    // wraps to 1204, which the signed difference below still reads as 1500 ms ahead.
    timer.due = tick_count() + uint32_t(int(seconds * 1000 + 0.5));
    set_active(timer);
    m_timers.push_back(&timer);
    // Processing at once notifies a timer with a zero or negative delay straight away and re-arms
    // the platform timer for the new nearest due time.
    process_timers();
}

void CActiveScheduler::process_timers()
{
    // The platform timer is killed first and set again only when a timer is still pending.
    kill_timer(m_window, timer_id);
    uint32_t now = tick_count();
    int32_t nearest = no_delay;
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        // Signed difference: the tick count may wrap around.
        int32_t delay = int32_t((*it)->due - now);
        if (delay < 1) {
            notify(**it);
            it = m_timers.erase(it);
        } else {
            nearest = std::min(nearest, delay);
            ++it;
        }
    }
    // 10000000 ms is about 2.8 hours. A timer further off arms nothing until the list is processed
    // again.
    if (nearest != no_delay)
        set_timer(m_window, timer_id, uint32_t(nearest));
}

intptr_t CActiveScheduler::window_proc(WindowHandle window, uint32_t message, uintptr_t wparam,
    intptr_t lparam)
{
    auto* scheduler = static_cast<CActiveScheduler*>(get_window_data(window));
    if (scheduler) {
        if (message == WM_ACTIVE_READY)
            scheduler->process_actives();
        else if (message == WM_TIMER)
            scheduler->process_timers();
    }
    // Handled messages still go on to the default procedure.
    return default_window_proc(window, message, wparam, lparam);
}

}
