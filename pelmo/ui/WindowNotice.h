#pragma once
// A notice another thread gives a window: one private message number of
// the window, turned into a call on the window's own thread. The notice
// owns its hook on the window (made and destroyed on the user-interface
// thread); what post() returns may be called from any thread, any number of
// times, even after the notice or the window is gone (the post is then
// dropped), since it holds only the window's handle and the number.
//
//     WindowNotice done { window, WM_APP + 0x53, [this] { collect(); } };
//     job.set_done_notice(done.poster());   // called on the job's thread

#include <cstdint>
#include <functional>

#include "pelmo/ui/WindowHook.h"

namespace pelmo {

class WindowNotice final : private WindowHook {
public:
    // `message`: a number of the program's own (WM_APP and above) that no
    // other hook of the window takes.
    WindowNotice(platform::WindowHandle window, uint32_t message, std::function<void()> on_notice);

    // Posts the notice to the window (any thread).
    std::function<void()> poster() const;

private:
    intptr_t window_proc(uint32_t message, uintptr_t wparam, intptr_t lparam, bool& call_default) override;

    platform::WindowHandle m_window;
    uint32_t m_message;
    std::function<void()> m_on_notice;
};

}
