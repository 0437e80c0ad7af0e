#pragma once
// What the forms tests share: the application and the test skin, swatches
// (controls that fill their rectangle with their skin colour "Fill" and
// record what reaches them), a form that records its events, and a script
// that runs test steps inside the real modal loops, each one once
// everything before it (input, paints, due timers) has been handled.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/platform/window/DisplaySettings.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/skin/Properties.h"
#include "pelmo/system/LogReader.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Registry.h"
#include "pelmo/system/Text.h"
#include "pelmo/ui/Application.h"
#include "pelmo/ui/Container.h"
#include "pelmo/ui/Form.h"
#include "pelmo/ui/FormImpl.h"
#include "pelmo/ui/Timer.h"
#include "support/MessageLoop.h"

namespace forms_test {

using namespace pelmo;
using namespace pelmo::platform;
using pelmo::Point;
using pelmo::Rect;
using pelmo::Size;

inline std::u16string skin_path() { return device_path(FORMS_TEST_SKIN); }

inline void set_flicker(bool on)
{
    write_dword(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Flicker", on ? 1 : 0);
}

// A control of the tests: paints its "Fill" colour, records its input.
class Swatch : public Control {
public:
    Swatch(Container& owner, std::u16string_view name, Binding binding = Binding::Ordinary)
        : Control(owner, name, binding)
    {
        read_fill();
    }

    void paint(DeviceContext& dc, const Rect& dirty) override
    {
        fill_rect(dc, rect(), fill);
        Control::paint(dc, dirty);
    }
    void reload() override
    {
        Control::reload();
        read_fill();
    }
    void set_fill(Color color)
    {
        fill = color;
        invalidate();
    }

    void on_primary_down(Point p, bool double_click) override { note(double_click ? "down2" : "down", p); }
    void on_primary_up(Point p, bool) override { note("up", p); }
    void on_context_down(Point p, bool) override { note("context-down", p); }
    void on_context_up(Point p, bool) override { note("context-up", p); }
    void on_pointer_move(Point p) override { note("move", p); }
    void on_pointer_enter() override { events.push_back("enter"); }
    void on_pointer_leave(Control*) override { events.push_back("leave"); }
    void on_focus_gained() override
    {
        events.push_back("focus");
        Control::on_focus_gained();
    }
    void on_focus_lost(Control* next) override
    {
        events.push_back("unfocus");
        Control::on_focus_lost(next);
    }
    bool on_keydown(Key key) override
    {
        events.push_back("key " + to_utf8(key_name(key)));
        return takes_key == key;
    }
    bool on_text(std::u16string_view text) override
    {
        events.push_back("text " + to_utf8(text));
        return takes_text;
    }
    void on_own_timer() override { ++own_timer_count; }
    bool wants_gesture(Point p) const override { return wants_hold; }
    Size get_min_size() const override
    {
        return { skin_size().width + extra.width, skin_size().height + extra.height };
    }

    // "down 10,20" (form coordinates), "up -1,-1", "enter", "key Down", ...
    std::vector<std::string> events;
    Color fill { rgb(0, 0, 0) };
    Key takes_key { Key::None };
    bool takes_text { false };
    bool wants_hold { false };
    int own_timer_count { 0 };
    Size extra {};

    using Control::check_forbidden_string;

private:
    void note(const char* what, Point p)
    {
        events.push_back(std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    void read_fill()
    {
        SkinColor c = read_color(u"Fill", SkinColor { 0, 0, 0 });
        fill = rgb(c.red, c.green, c.blue);
    }
};

// A form that records its events and answers them as the test says.
class TestForm : public Form {
public:
    TestForm(Form* parent, Properties& properties, std::u16string_view name)
        : Form(parent, properties, name)
    {
    }

    bool command(std::u16string_view name) override
    {
        commands.emplace_back(name);
        if (on_command)
            on_command(name);
        return Form::command(name);
    }
    void on_command_line(std::u16string_view text) override
    {
        command_lines.emplace_back(text);
        Form::on_command_line(text);
    }
    bool on_keydown(Key key) override
    {
        bool handled = Form::on_keydown(key);
        keys.push_back(to_utf8(key_name(key)) + (handled ? "+" : "-"));
        return handled;
    }
    bool on_text(std::u16string_view text) override
    {
        bool handled = Form::on_text(text);
        texts.push_back(to_utf8(text) + (handled ? "+" : "-"));
        return handled;
    }
    void on_timer(TimerId id) override
    {
        timer_ids.push_back(id);
        Form::on_timer(id);
    }
    bool can_close() override { return closable; }
    void on_picture_failed_to_load(const ImageKey& picture) override
    {
        ++picture_failures;
        Form::on_picture_failed_to_load(picture);
    }

    std::vector<std::u16string> commands;
    std::vector<std::u16string> command_lines;
    std::vector<std::string> keys;
    std::vector<std::string> texts;
    std::vector<TimerId> timer_ids;
    std::function<void(std::u16string_view)> on_command;
    bool closable { true };
    int picture_failures { 0 };
};

// Steps of a test, run one by one from inside whatever message loop runs
// (the form's modal loop, a nested one): each step runs once the thread's
// queue holds nothing else, so the input and repaints of the step before
// have been handled. A step may open a nested modal form: the next step
// then runs inside its loop.
class Script {
public:
    Script()
    {
        register_class({ u"FormTestScript", 0, &Script::proc });
        m_window = create_window(u"FormTestScript", u"", WS_POPUP, 0, 0, 0, 0, nullptr);
        set_window_data(m_window, this);
    }
    ~Script()
    {
        set_window_data(m_window, nullptr);
        destroy_window(m_window);
    }

    Script& then(std::function<void()> step)
    {
        m_steps.push_back({ std::move(step), nullptr });
        return *this;
    }
    // Waits (polling every few milliseconds) until the condition holds:
    // for timers, whose messages come only when they are due.
    Script& wait_until(std::function<bool()> condition)
    {
        m_steps.push_back({ nullptr, std::move(condition) });
        return *this;
    }

    // Runs the steps inside `form`'s modal loop; the last step should end it.
    void run(Form& form)
    {
        start();
        form.do_modal();
    }
    void start() { post_message(m_window, WM_STEP, 0, 0); }
    bool finished() const { return m_next == m_steps.size(); }

private:
    static constexpr uint32_t WM_STEP = WM_APP + 0x51;
    static constexpr uintptr_t poll_timer = 1;

    struct Step {
        std::function<void()> action;
        std::function<bool()> condition;
    };

    static intptr_t proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
    {
        auto* script = static_cast<Script*>(get_window_data(window));
        if (script && (message == WM_STEP || (message == WM_TIMER && wparam == poll_timer))) {
            if (message == WM_TIMER)
                kill_timer(window, poll_timer);
            script->step();
            return 0;
        }
        return default_window_proc(window, message, wparam, lparam);
    }

    void step()
    {
        Message pending;
        if (peek_message(pending, MessageFilter {}, true)) {
            // Something waits: it goes first (at the front, where it was),
            // and this step comes back after it.
            if (pending.id == WM_QUIT) {
                // The quit message comes only when nothing is posted: come
                // back by a timer, so that the loop can take it.
                post_quit_message(int(pending.wparam));
                set_timer(m_window, poll_timer, 1);
                return;
            }
            post_to_thread(current_thread_id(), pending, true);
            post_message(m_window, WM_STEP, 0, 0);
            return;
        }
        if (finished())
            return;
        Step& current = m_steps[m_next];
        if (current.condition) {
            if (!current.condition()) {
                set_timer(m_window, poll_timer, 3);
                return;
            }
            ++m_next;
            post_message(m_window, WM_STEP, 0, 0);
            return;
        }
        ++m_next;
        // Before the action, which may open a nested loop that must go on.
        if (!finished())
            post_message(m_window, WM_STEP, 0, 0);
        current.action();
    }

    WindowHandle m_window { nullptr };
    std::deque<Step> m_steps;
    size_t m_next { 0 };
};

inline std::vector<std::u16string> read_log_lines()
{
    pelmo::flush_log();
    return tonaro::testing::read_log_file().lines;
}

inline int count_lines_ending(const std::vector<std::u16string>& lines, std::u16string_view end)
{
    return int(std::count_if(lines.begin(), lines.end(),
        [&](const std::u16string& line) { return line.ends_with(end); }));
}

// Runs what waits in the thread's queue (paints included), outside any
// modal loop.
inline void drain() { message_loop::run_pending(); }

// Answers every platform message box that comes up (with Enter), from a
// scheduler timer, so that code showing one can go on; keeps their captions.
class BoxAnswerer : public TimerListener {
public:
    BoxAnswerer() { m_timer.start(0.005); }
    void on_timer(Timer&) override
    {
        WindowHandle active = get_active_window();
        if (active && get_class_name(active) == u"#32770" && active != m_answered) {
            m_answered = active;
            captions.push_back(get_window_text(active));
            inject_key(VK_RETURN, true);
            inject_key(VK_RETURN, false);
        }
        m_timer.start(0.005);
    }
    std::vector<std::u16string> captions;

private:
    Timer m_timer { *this };
    WindowHandle m_answered { nullptr };
};

// The application, the test skin at the screen's size, and the screen's
// pixels as the test reads them.
class FormsTest : public ::testing::Test {
protected:
    FormsTest()
    {
        set_flicker(false);
        change_screen_size({ 240, 320 });
        skin = std::make_unique<Properties>(skin_path(), Size { 240, 320 });
    }

    // The composed screen at a point (screen coordinates), without alpha.
    static Color pixel(int x, int y) { return screen_surface().at(x, y) & 0x00FFFFFFu; }
    static Color pixel(Point p) { return pixel(p.x, p.y); }
    // A form point on the screen.
    static Point on_screen(const Form& form, Point p)
    {
        Rect r = get_window_rect(form.window());
        return { r.left + p.x, r.top + p.y };
    }
    static Point centre_of(const Control& control)
    {
        return { control.position().x + control.size().width / 2,
            control.position().y + control.size().height / 2 };
    }
    static void tap(Point screen_point)
    {
        inject_pointer_down(screen_point);
        inject_pointer_up(screen_point);
    }
    static void press_key(uint32_t virtual_key)
    {
        inject_key(virtual_key, true);
        inject_key(virtual_key, false);
    }

    Application app { nullptr };
    std::unique_ptr<Properties> skin;
};

}
