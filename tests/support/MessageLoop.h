#pragma once
// Running the thread's message queue, as the tests of windows, controls,
// menus and forms do between injecting input and reading the screen.

#include "pelmo/platform/window/Messages.h"
#include "pelmo/platform/window/Window.h"

#include <cstdint>
#include <functional>

namespace message_loop {

// Runs what waits in the thread's queue, paints included; stops at a quit
// message.
inline void run_pending()
{
    pelmo::platform::Message m;
    while (pelmo::platform::peek_message(m, true)) {
        if (m.id == pelmo::platform::WM_QUIT)
            break;
        pelmo::platform::translate_message(m);
        pelmo::platform::dispatch_message(m);
    }
}

// Runs the thread's messages until `done` or the time is up; false when the
// time ran out or a quit message came first.
inline bool run_until(const std::function<bool()>& done, uint32_t limit_ms = 3000)
{
    using namespace pelmo::platform;
    const uint32_t end = tick_count() + limit_ms;
    while (!done()) {
        if (int32_t(end - tick_count()) <= 0)
            return false;
        Message m;
        if (peek_message(m, true)) {
            if (m.id == WM_QUIT)
                return false;
            translate_message(m);
            dispatch_message(m);
        } else {
            wait_message(5);
        }
    }
    return true;
}

}
