#pragma once
// A recursive lock (the thread that holds it may enter again and leaves as
// often as it entered) and its scoped guard.

#include <mutex>

namespace pelmo {

class Lock {
public:
    Lock() = default;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    void enter() { m_mutex.lock(); }
    void leave() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

class ScopedLock {
public:
    explicit ScopedLock(Lock& lock)
        : m_lock(lock)
    {
        m_lock.enter();
    }
    ~ScopedLock() { m_lock.leave(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Lock& m_lock;
};

}
