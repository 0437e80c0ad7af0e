#pragma once
// An event object: manual-reset events stay signalled until reset; auto-reset
// events release one waiter and turn non-signalled again.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace pelmo {

class Event {
public:
    enum class Reset { Manual, Auto };
    explicit Event(Reset kind = Reset::Auto)
        : m_auto_reset(kind == Reset::Auto)
    {
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void wait();
    // True when signalled within the time-out.
    bool wait_for(std::chrono::milliseconds timeout);
    void set();
    void reset();
    bool is_set() const;

private:
    const bool m_auto_reset;
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_signalled { false };
};

}
