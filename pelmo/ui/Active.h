#pragma once
// An active object: work that completes later (a timer running out, a
// request finished on another thread). It is marked waiting (set_active),
// reported complete (notify, from any thread) and then has run() called on
// the user-interface thread from inside whatever message loop is running.

#include <cstdint>

namespace pelmo {

class CActiveScheduler;

class CActive {
public:
    CActive();
    // Owners cancel first: destroying an object that is still active is a
    // contract violation.
    virtual ~CActive();
    CActive(const CActive&) = delete;
    CActive& operator=(const CActive&) = delete;

    // Called on the user-interface thread once the object was notified.
    virtual void run() = 0;
    // Asked by cancel() to end the pending operation; it must lead to
    // notify() for this object, at once or later.
    virtual void do_cancel() = 0;

    // Cancels synchronously when active; otherwise nothing.
    void cancel();
    bool is_active() const { return m_active; }
    int32_t id() const { return m_id; }

private:
    friend class CActiveScheduler;
    // A plain byte, as the scheduler's rules about it assume.
    bool m_active { false };
    int32_t m_id;
};

}
