#pragma once
// The control tests' world: one application (for the scheduler), the
// controls test skin, forms shown on the emulated screen, input injected
// through the device layer and the composed screen read back. Steps that
// need the modal loop (keys reach a Pocket PC form only through it) run as
// a script inside Form::do_modal.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/skin/Properties.h"
#include "pelmo/system/Text.h"
#include "pelmo/ui/Application.h"
#include "pelmo/ui/BasicControls.h"
#include "pelmo/ui/Form.h"
#include "pelmo/ui/Timer.h"
#include "support/MessageLoop.h"

namespace control_test {

using namespace pelmo;
using platform::Color;

// The test skin's colours.
constexpr Color background = platform::rgb(0x10, 0x14, 0x18);
constexpr Color surface = platform::rgb(0x1C, 0x23, 0x2B);
constexpr Color raised = platform::rgb(0x26, 0x30, 0x3A);
constexpr Color raised_hover = platform::rgb(0x30, 0x3C, 0x48);
constexpr Color pressed = platform::rgb(0x14, 0x19, 0x1F);
constexpr Color accent = platform::rgb(0xFF, 0x7A, 0x1A);
constexpr Color accent_hover = platform::rgb(0xFF, 0x95, 0x4A);
constexpr Color accent_pressed = platform::rgb(0xD9, 0x62, 0x0F);
constexpr Color secondary = platform::rgb(0xA9, 0xB4, 0xBE);
constexpr Color text_colour = platform::rgb(0xF2, 0xF5, 0xF7);

class World {
public:
    static World& get()
    {
        static World world;
        return world;
    }
    Properties& skin() { return *m_skin; }

private:
    World()
    {
        platform::open_screen();
        m_application = std::make_unique<Application>(nullptr);
        register_basic_controls();
        m_skin = std::make_unique<Properties>(from_utf8(CONTROLS_SKIN), platform::Size { 480, 640 });
    }
    std::unique_ptr<Application> m_application;
    std::unique_ptr<Properties> m_skin;
};

inline Properties& skin() { return World::get().skin(); }

// Runs the thread's messages until `done` or the time is up.
using message_loop::run_pending;
using message_loop::run_until;

inline void run_for(uint32_t ms)
{
    run_until([] { return false; }, ms);
}

// A form point on the screen.
inline platform::Point on_screen(const Form& form, platform::Point point)
{
    const platform::Rect window = platform::get_window_rect(form.window());
    return { window.left + point.x, window.top + point.y };
}

inline platform::Point centre_of(const Control& control)
{
    const platform::Rect r = control.rect();
    return { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
}

// The colour of a form point on the composed screen (alpha dropped).
inline Color pixel(const Form& form, platform::Point point)
{
    run_pending();
    const platform::Point at = on_screen(form, point);
    return platform::screen_surface().at(at.x, at.y) | 0xFF000000u;
}

inline void tap(const Form& form, platform::Point point)
{
    platform::inject_pointer_down(on_screen(form, point));
    platform::inject_pointer_up(on_screen(form, point));
    run_pending();
}

// A stylus does not hover: the control last pressed stays the hovered one
// until the pen moves elsewhere while down. This stroke on the form's empty
// corner leaves nothing hovered.
inline void unhover(const Form& form)
{
    const platform::Point corner = on_screen(form, { 470, 490 });
    platform::inject_pointer_down(corner);
    platform::inject_pointer_move({ corner.x + 1, corner.y });
    platform::inject_pointer_up({ corner.x + 1, corner.y });
    run_pending();
}

// Steps run one after another inside the form's modal loop, 10 ms apart; a
// step that answers false is tried again until it answers true. The script
// closes the form after its last step (or when a step keeps failing).
class ModalScript : private TimerListener {
public:
    using Step = std::function<bool()>;

    explicit ModalScript(Form& form)
        : m_form(form)
        , m_timer(*this)
    {
    }
    ModalScript& then(Step step)
    {
        m_steps.push_back(std::move(step));
        return *this;
    }
    // A step that always succeeds at once.
    ModalScript& act(std::function<void()> action)
    {
        return then([action] {
            action();
            return true;
        });
    }
    // Lets the loop run for a while.
    ModalScript& wait(uint32_t ms)
    {
        auto until = std::make_shared<uint32_t>(0);
        return then([until, ms] {
            if (*until == 0)
                *until = platform::tick_count() + ms;
            return int32_t(platform::tick_count() - *until) >= 0;
        });
    }
    // Runs the form modally with the steps; false when a step timed out.
    bool run(uint32_t step_limit_ms = 3000)
    {
        m_limit = step_limit_ms;
        m_index = 0;
        m_failed = false;
        m_step_started = platform::tick_count();
        m_timer.start(0.01);
        m_form.do_modal();
        m_timer.cancel();
        return !m_failed && m_index == m_steps.size();
    }
    size_t failed_step() const { return m_index; }
    // A step kept failing and the script closed the form.
    bool timed_out() const { return m_failed; }

private:
    void on_timer(Timer&) override
    {
        while (m_index < m_steps.size()) {
            if (!m_steps[m_index]()) {
                if (int32_t(platform::tick_count() - m_step_started) > int32_t(m_limit)) {
                    m_failed = true;
                    m_form.close();
                    return;
                }
                m_timer.start(0.01);
                return;
            }
            ++m_index;
            m_step_started = platform::tick_count();
            // Give the loop a turn after each step, so injected input lands.
            m_timer.start(0.01);
            return;
        }
        m_form.close();
    }

    Form& m_form;
    Timer m_timer;
    std::vector<Step> m_steps;
    size_t m_index { 0 };
    bool m_failed { false };
    uint32_t m_step_started { 0 };
    uint32_t m_limit { 3000 };
};

// Counts the events that reach a form.
struct Recorded {
    std::vector<const Control*> clicked;
    std::vector<const Control*> pressed_changed;
    std::vector<const Control*> checked_changed;
    std::vector<const Control*> scroll_changed;
    std::vector<std::pair<const Control*, double>> values;
    struct ContextMenu {
        int row, column;
        platform::Point point;
    };
    std::vector<ContextMenu> context_menus;
    struct EditorClosed {
        int row, column;
        bool accepted;
    };
    std::vector<EditorClosed> editors_closed;

    int clicks_of(const Control& c) const { return int(std::count(clicked.begin(), clicked.end(), &c)); }
};

class RecordingForm : public Form {
public:
    RecordingForm(std::u16string_view name)
        : Form(nullptr, skin(), name)
    {
    }
    Recorded events;

    bool clicked(Control& sender) override
    {
        events.clicked.push_back(&sender);
        return true;
    }
    bool pressed_changed(Control& sender) override
    {
        events.pressed_changed.push_back(&sender);
        return true;
    }
    bool checked_changed(Control& sender) override
    {
        events.checked_changed.push_back(&sender);
        return true;
    }
    bool scroll_changed(Control& sender) override
    {
        events.scroll_changed.push_back(&sender);
        return true;
    }
    bool value_requested(Control& sender, double value) override
    {
        events.values.emplace_back(&sender, value);
        return true;
    }
    bool editor_closed(Control& sender, int row, int column, bool accepted) override
    {
        events.editors_closed.push_back({ row, column, accepted });
        return true;
    }
    bool context_menu_requested(Control& sender, int row, int column, platform::Point point) override
    {
        events.context_menus.push_back({ row, column, point });
        return true;
    }
};

}
