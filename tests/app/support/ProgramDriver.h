#pragma once
// Runs the real program in this process for an end-to-end test: the
// program's own entry and event loop on the main thread, the test's script
// on a second thread. The script touches the program only through the
// input a person gives (pen and keys, injected as the desktop would) and
// reads it back on the user-interface thread (ui(...)): the stage, the
// marks, the composed screen.
//
//     run_program({}, [](Session& s) {
//         s.key(VK_DOWN);
//         ASSERT_TRUE(s.wait([&] { return s.form().stage() == Stage::Start; }));
//     });
//
// When the script ends (or fails) the program is asked to exit as "Exit"
// does; a program that hangs fails the test after a time-out.

#include "app/forms/FormMain.h"
#include "app/program/CommandLine.h"
#include "pelmo/platform/draw/Geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace tonaro::testing {

class Session {
public:
    // Runs f on the user-interface thread and returns its result.
    template <class F> auto ui(F&& f) -> std::invoke_result_t<F&>
    {
        using R = std::invoke_result_t<F&>;
        if constexpr (std::is_void_v<R>) {
            call([&] { f(); });
        } else {
            std::optional<R> result;
            call([&] { result.emplace(f()); });
            return std::move(*result);
        }
    }
    // Polls the condition on the user-interface thread until it holds.
    bool wait(const std::function<bool()>& condition, double seconds = 10);
    bool wait_stage(Stage stage, double seconds = 10);
    // Until the program has ended by itself (its main form is gone).
    bool wait_ended(double seconds = 10);

    // Only inside ui(...) (and never call ui(...) from inside it).
    FormMain& form() { return *m_form; }

    // ---- Input, as a person gives it ----
    void tap(pelmo::Point screen_point);
    // At the centre of the control (of the form that holds it).
    void tap(const pelmo::Control& control);
    // A double click: two taps so close that the desktop counts the second
    // press as a double click. Each is handled before the next arrives.
    void double_tap(pelmo::Point screen_point);
    void press(pelmo::Point screen_point);
    void release(pelmo::Point screen_point);
    // The mouse wheel, turned `notches` away from the user (negative:
    // towards) with the pointer at the point.
    void wheel(pelmo::Point screen_point, int notches);
    void key(uint32_t virtual_key);
    void key_down(uint32_t virtual_key);
    void key_up(uint32_t virtual_key);
    void type(std::u16string_view text);
    // Until the input given so far has been handled (what it starts, such
    // as playback or a dialog, may still be under way).
    void settle();
    // The left and right soft keys (F1, F2).
    void soft_left() { key(0x70); }
    void soft_right() { key(0x71); }

    // The control's rectangle on the screen (call on the script thread).
    pelmo::Rect screen_rect(const pelmo::Control& control);
    // The forms running now, innermost last, by skin name.
    std::u16string current_form_name();
    // Repaints what waits to be painted (screens are read after it).
    void paint_now();
    // The composed screen's pixel (without alpha).
    uint32_t pixel(int x, int y);
    bool save_screen(const std::string& host_path);

private:
    friend int run_program(const CommandLine&, const std::function<void(Session&)>&, double);
    void call(const std::function<void()>& job);
    // False when the program has ended meanwhile.
    bool try_call(const std::function<void()>& job);

    FormMain* m_form { nullptr };
    struct Channel;
    std::shared_ptr<Channel> m_channel;
};

// The program's exit code, after the script has run.
int run_program(const CommandLine& command_line, const std::function<void(Session&)>& script,
    double timeout_seconds = 120);

}
