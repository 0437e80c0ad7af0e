/*
 * Hooks one message number of a window and runs the stored callback for it; poster returns a
 * function that posts that number.
 */
#include "pelmo/ui/WindowNotice.h"

#include "pelmo/platform/window/Window.h"

namespace pelmo {

WindowNotice::WindowNotice(platform::WindowHandle window, uint32_t message, std::function<void()> on_notice)
    : m_window(window)
    , m_message(message)
    , m_on_notice(std::move(on_notice))
{
    attach(window);
}

std::function<void()> WindowNotice::poster() const
{
    return [window = m_window, message = m_message] { platform::post_message(window, message, 0, 0); };
}

intptr_t WindowNotice::window_proc(uint32_t message, uintptr_t, intptr_t, bool& call_default)
{
    if (message != m_message)
        return 0;
    // Claiming the message keeps the window's previous procedure from ever seeing it.
    call_default = false;
    if (m_on_notice)
        m_on_notice();
    return 0;
}

}
