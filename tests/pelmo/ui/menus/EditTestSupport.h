#pragma once
// The edit tests: a form holding the field "edtName" that counts its
// `text_changed` events, and a script that runs test steps inside the form's
// real modal loop, each once everything before it has been handled (so that
// a modifier held by one step is still down when the next key arrives).

#include <deque>
#include <functional>

#include "MenuTestSupport.h"
#include "pelmo/platform/window/Clipboard.h"
#include "pelmo/platform/window/InputPanel.h"
#include "pelmo/platform/window/WindowPopupMenu.h"
#include "pelmo/ui/ControlEdit.h"

namespace menus_test {

class EditForm : public TestForm {
public:
    explicit EditForm(Properties& properties)
        : TestForm(nullptr, properties)
        , edit(*this, u"edtName")
    {
    }
    bool text_changed(Control& sender) override
    {
        if (&sender == &edit)
            texts.push_back(edit.text());
        return true;
    }
    ControlEdit edit;
    std::vector<std::u16string> texts; // the text at each text_changed
};

class Script {
public:
    Script()
    {
        register_class({ u"EditTestScript", 0, &Script::proc });
        m_window = create_window(u"EditTestScript", u"", WS_POPUP, 0, 0, 0, 0, nullptr);
        set_window_data(m_window, this);
    }
    ~Script() { destroy_window(m_window); }

    Script& then(std::function<void()> step)
    {
        m_steps.push_back(std::move(step));
        return *this;
    }
    // Injected input of one step, then the next step once it is handled.
    Script& keys(std::initializer_list<uint32_t> down_up)
    {
        std::vector<uint32_t> list(down_up);
        return then([list] {
            for (uint32_t key : list)
                press_key(key);
        });
    }
    Script& hold(uint32_t key, bool down)
    {
        return then([key, down] { inject_key(key, down); });
    }
    Script& text(std::u16string text)
    {
        return then([text] { inject_text(text); });
    }
    // Runs the steps inside the form's modal loop, then closes it.
    void run(Form& form)
    {
        then([&form] { form.close(); });
        post_message(m_window, WM_STEP, 0, 0);
        form.do_modal();
    }

private:
    static constexpr uint32_t WM_STEP = WM_APP + 0x52;

    static intptr_t proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
    {
        auto* script = static_cast<Script*>(get_window_data(window));
        if (script && message == WM_STEP) {
            script->step();
            return 0;
        }
        return default_window_proc(window, message, wparam, lparam);
    }

    void step()
    {
        Message pending;
        if (peek_message(pending, MessageFilter {}, true)) {
            // Something waits: it goes first, this step after it.
            if (pending.id == WM_QUIT)
                post_quit_message(int(pending.wparam));
            else
                post_to_thread(current_thread_id(), pending, true);
            post_message(m_window, WM_STEP, 0, 0);
            return;
        }
        if (m_steps.empty())
            return;
        std::function<void()> action = std::move(m_steps.front());
        m_steps.pop_front();
        if (!m_steps.empty())
            post_message(m_window, WM_STEP, 0, 0);
        action();
    }

    WindowHandle m_window { nullptr };
    std::deque<std::function<void()>> m_steps;
};

// The field's rectangle on the screen.
inline Rect screen_rect(const Form& form, const Control& control)
{
    Point origin = client_to_screen(form.window(), { 0, 0 });
    return control.rect().offset(origin.x, origin.y);
}

}
