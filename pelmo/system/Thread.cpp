#include "pelmo/system/Thread.h"

#include "pelmo/system/FatalError.h"

#include <algorithm>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pelmo {

Thread::~Thread()
{
    // The derived object is already gone here: a run() still going would
    // use it. Its owner forgot to stop and join it, which is a contract
    // violation, never something to leave running in the background.
    if (m_running.load())
        fatal_error(u"Thread is destroyed while running", u"Thread::~Thread");
    // run() has returned; collect the thread (it only unwinds now).
    join();
}

bool Thread::start()
{
    std::lock_guard guard(m_start_lock);
    if (m_running.load())
        return false;
    // run() of a previous start has returned; collect its thread.
    if (m_thread.joinable())
        m_thread.join();
    m_stop_requested.store(false);
    m_running.store(true);
    try {
        m_thread = std::thread([this] { thread_main(); });
    } catch (...) {
        m_running.store(false);
        return false;
    }
    return true;
}

void Thread::join()
{
    std::lock_guard guard(m_start_lock);
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void Thread::thread_main()
{
    m_native_tid.store(static_cast<int>(syscall(SYS_gettid)));
    apply_priority();
    run();
    m_native_tid.store(0);
    m_running.store(false);
}

void Thread::set_priority(int level)
{
    m_priority.store(std::clamp(level, -2, 2));
    apply_priority();
}

void Thread::apply_priority()
{
    int tid = m_native_tid.load();
    if (tid == 0)
        return;
    // Lowest .. highest as nice values; raising above normal needs
    // privileges and is simply refused without them.
    static constexpr int nice_for_level[] = { 10, 5, 0, -5, -10 };
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice_for_level[m_priority.load() + 2]);
}

}
