#pragma once
// A 32-bit counter changed only by atomic increment and decrement, each of
// which returns the new value.

#include <atomic>
#include <cstdint>

namespace pelmo {

class AtomicCounter {
public:
    explicit AtomicCounter(int32_t initial = 0)
        : m_value(initial)
    {
    }
    int32_t increment() { return m_value.fetch_add(1, std::memory_order_acq_rel) + 1; }
    int32_t decrement() { return m_value.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    int32_t value() const { return m_value.load(std::memory_order_acquire); }

private:
    std::atomic<int32_t> m_value;
};

}
