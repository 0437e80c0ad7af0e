#include "pelmo/system/Event.h"

namespace pelmo {

void Event::wait()
{
    std::unique_lock guard(m_mutex);
    m_condition.wait(guard, [this] { return m_signalled; });
    if (m_auto_reset)
        m_signalled = false;
}

bool Event::wait_for(std::chrono::milliseconds timeout)
{
    std::unique_lock guard(m_mutex);
    if (!m_condition.wait_for(guard, timeout, [this] { return m_signalled; }))
        return false;
    if (m_auto_reset)
        m_signalled = false;
    return true;
}

void Event::set()
{
    // Notified under the lock: a waiter that wakes (or times out) and sees
    // the signal may destroy the event at once, so set() must be done with
    // the condition before the waiter can get the lock back.
    std::lock_guard guard(m_mutex);
    m_signalled = true;
    if (m_auto_reset)
        m_condition.notify_one();
    else
        m_condition.notify_all();
}

void Event::reset()
{
    std::lock_guard guard(m_mutex);
    m_signalled = false;
}

bool Event::is_set() const
{
    std::lock_guard guard(m_mutex);
    return m_signalled;
}

}
