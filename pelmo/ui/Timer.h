#pragma once
// A one-shot timer on the active-object scheduler: start(seconds) calls the
// listener's on_timer once, from the running message loop, when the time is
// up. Starting a pending timer replaces its due time; cancelling it means
// on_timer is not called.

#include <memory>

namespace pelmo {

class Timer;

class TimerListener {
public:
    virtual ~TimerListener() = default;
    virtual void on_timer(Timer& timer) = 0;
};

class Timer {
public:
    explicit Timer(TimerListener& listener);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void start(double seconds);
    void cancel();
    bool is_active() const;

    TimerListener& listener() { return m_listener; }

private:
    class ActiveObject;
    TimerListener& m_listener;
    std::unique_ptr<ActiveObject> m_active;
};

}
