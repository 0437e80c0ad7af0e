// The modal loop of a form and its closing.

#include <algorithm>
#include <chrono>

#include "pelmo/platform/window/ModalLoop.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/DeviceFacts.h"
#include "pelmo/system/Log.h"
#include "pelmo/ui/Form.h"
#include "pelmo/ui/FormImpl.h"
#include "pelmo/ui/MenuManager.h"

namespace pelmo {

namespace {

Form* g_current = nullptr;

// Seconds since the first modal loop, for the loop's diagnostic lines.
double elapsed_seconds()
{
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point start = Clock::now();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void log_step(int step) { log() << elapsed_seconds() << u" Form::do_modal: " << step << u"\n"; }

bool is_form(const Form* form)
{
    const auto& all = Form::all();
    return std::find(all.begin(), all.end(), form) != all.end();
}

// On a Pocket PC keys reach the form once, as WM_FORM_KEY: a key press
// with the character it typed (0 for control characters), or a
// character typed without a key.
void pair_key_with_character(const platform::Message& message)
{
    using namespace platform;
    if (message.id == WM_KEYDOWN || message.id == WM_SYSKEYDOWN) {
        Message character;
        uintptr_t typed = 0;
        if (peek_message(character, MessageFilter { message.window, WM_CHAR, WM_CHAR }, true)
            && character.id == WM_CHAR)
            typed = character.wparam < 32 ? 0 : character.wparam;
        send_message(message.window, WM_FORM_KEY, message.wparam, intptr_t(typed));
    } else if (message.id == WM_CHAR) {
        send_message(message.window, WM_FORM_KEY, message.wparam,
            message.wparam < 32 ? 0 : intptr_t(message.wparam));
    }
}

}

Form* Form::current() { return g_current; }

bool Form::runs_innermost_loop() const
{
    return g_current == this && m_loop_level == platform::ModalLoop::depth();
}

void Form::do_modal()
{
    Form* previous = g_current;
    g_current = this;
    m_modal = true;
    m_end_modal = false;
    log_step(1);
    set_has_focus(true);

    // A nested form keeps the others from input while it runs.
    std::vector<Form*> disabled;
    if (m_parent_form) {
        for (Form* other : std::vector<Form*>(Form::all())) {
            if (other != this && platform::is_window_enabled(other->window())) {
                disabled.push_back(other);
                platform::enable_window(other->window(), false);
            }
        }
    }
    if (m_menu_main)
        m_impl->menu_manager().update(*this);
    log_step(2);

    platform::Message message;
    bool smartphone = is_smartphone();
    const platform::ModalLoop loop;
    const int outer_level = m_loop_level;
    m_loop_level = loop.level();
    while (!m_end_modal) {
        if (!platform::get_message(message))
            break; // the quit message ends the innermost loop only
        platform::translate_message(message);
        platform::dispatch_message(message);
        if (!smartphone)
            pair_key_with_character(message);
    }
    log_step(3);
    m_loop_level = outer_level;

    for (Form* other : disabled) {
        if (is_form(other))
            platform::enable_window(other->window(), true);
    }
    if (m_parent_form && platform::is_window_visible(m_parent_form->window()))
        m_parent_form->bring_to_front();
    set_has_focus(false);
    m_modal = false;
    m_end_modal = false;
    g_current = previous;
    if (previous && is_form(previous))
        previous->refresh_menu_bar();
}

void Form::close()
{
    log() << u"Form WM_CLOSE sent\n";
    platform::send_message(window(), platform::WM_CLOSE, 0, 0);
}

}
