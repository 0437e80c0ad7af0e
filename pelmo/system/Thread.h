#pragma once
// A worker thread with a stop request. Subclasses put the body in run();
// owners stop it and join() before destroying the object: destroying it
// while run() still runs is a contract violation that reaches the fatal
// error report (a thread is never left running detached). start, join and
// the destructor belong to the owner's thread; the stop request and the
// state may be read from any thread.

#include <atomic>
#include <mutex>
#include <thread>

namespace pelmo {

class Thread {
public:
    Thread() = default;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // False, doing nothing, while the thread runs; otherwise clears the stop
    // request and starts run() on a new thread.
    bool start();
    // Waits for a running thread to end; afterwards the object is idle.
    void join();
    void request_stop() { m_stop_requested.store(true); }
    bool stop_requested() const { return m_stop_requested.load(); }
    // False from the moment run() has returned.
    bool is_running() const { return m_running.load(); }
    // Priority level -2 (lowest) .. 2 (highest); other values are clamped.
    // Best effort: a level the system refuses is ignored.
    void set_priority(int level);
    int priority() const { return m_priority.load(); }

protected:
    virtual void run() = 0;

private:
    void thread_main();
    void apply_priority();

    std::thread m_thread;
    std::mutex m_start_lock;
    std::atomic<bool> m_running { false };
    std::atomic<bool> m_stop_requested { false };
    std::atomic<int> m_priority { 0 };
    std::atomic<int> m_native_tid { 0 };
};

}
