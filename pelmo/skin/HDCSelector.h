#pragma once
// A scope guard that gives a memory device context with a bitmap selected
// into it, and puts the previous selection back when it ends. Given no
// bitmap it does nothing and yields no context.

#include "pelmo/platform/draw/DeviceContext.h"

namespace pelmo {

class HDCSelector {
public:
    // `reference` is the context the memory context is made compatible with.
    // A bitmap that cannot be selected (one without pixels) is a contract
    // violation and ends the program.
    HDCSelector(const platform::DeviceContext& reference, const platform::Bitmap* bitmap);
    ~HDCSelector();
    HDCSelector(const HDCSelector&) = delete;
    HDCSelector& operator=(const HDCSelector&) = delete;

    // Null when no bitmap was given.
    const platform::DeviceContext* context() const { return m_selected ? &m_context : nullptr; }

private:
    platform::DeviceContext m_context;
    platform::Bitmap* m_previous { nullptr };
    bool m_selected { false };
};

}
