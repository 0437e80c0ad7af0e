#include "tests/app/support/ProgramDriver.h"

#include "app/program/ProgramEntry.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/platform/window/WindowState.h"
#include "pelmo/system/Event.h"
#include "pelmo/ui/WindowHook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

namespace tonaro::testing {

namespace {

// Posted to the main form's window: run the job whose pointer is lparam.
constexpr uint32_t WM_RUN_SCRIPT_JOB = pelmo::platform::WM_APP + 0x6A;

struct Job {
    std::function<void()> work;
    pelmo::Event done { pelmo::Event::Reset::Manual };
};

// Runs posted jobs on the user-interface thread, inside whatever modal
// loop runs (every loop dispatches all of the thread's messages).
class JobHook final : public pelmo::WindowHook {
public:
    intptr_t window_proc(uint32_t message, uintptr_t, intptr_t lparam, bool& call_default) override
    {
        if (message != WM_RUN_SCRIPT_JOB)
            return 0;
        call_default = false;
        auto* job = reinterpret_cast<Job*>(lparam);
        job->work();
        job->done.set();
        return 0;
    }
};

}

struct Session::Channel {
    pelmo::platform::WindowHandle window { nullptr };
    std::atomic<bool> open { false };
};

bool Session::try_call(const std::function<void()>& job)
{
    if (!m_channel->open.load())
        return false;
    Job posted;
    posted.work = job;
    const pelmo::platform::WindowHandle window = m_channel->window;
    if (!pelmo::platform::post_message(window, WM_RUN_SCRIPT_JOB, 0, reinterpret_cast<intptr_t>(&posted)))
        return false;
    // Once the window is gone the job will never run.
    while (!posted.done.wait_for(std::chrono::milliseconds(20))) {
        if (!pelmo::platform::is_window(window))
            return false;
    }
    return true;
}

void Session::call(const std::function<void()>& job)
{
    if (!try_call(job))
        ADD_FAILURE() << "the program has ended";
}

bool Session::wait(const std::function<bool()>& condition, double seconds)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!ui(condition)) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool Session::wait_ended(double seconds)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (pelmo::platform::is_window(m_channel->window)) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool Session::wait_stage(Stage stage, double seconds)
{
    return wait([&] { return form().stage() == stage; }, seconds);
}

void Session::wheel(pelmo::Point p, int notches)
{
    ui([&] { pelmo::platform::inject_wheel(p, notches); });
    settle();
}

void Session::press(pelmo::Point p)
{
    ui([&] { pelmo::platform::inject_pointer_down(p); });
    settle();
}

void Session::release(pelmo::Point p)
{
    ui([&] { pelmo::platform::inject_pointer_up(p); });
    settle();
}

void Session::settle()
{
    // Input is turned into messages when the loop next looks at its queue,
    // behind a job posted before; the second job comes after them. Input
    // that ends the program (Exit, a close) ends it before they run: the
    // input has been taken all the same.
    if (try_call([] {}))
        try_call([] {});
}

void Session::tap(pelmo::Point p)
{
    ui([&] {
        pelmo::platform::inject_pointer_down(p);
        pelmo::platform::inject_pointer_up(p);
    });
    settle();
}

void Session::double_tap(pelmo::Point p)
{
    ui([&] {
        pelmo::platform::inject_pointer_down(p);
        pelmo::platform::inject_pointer_up(p);
        pelmo::platform::inject_pointer_down(p, pelmo::platform::PointerButton::Primary, 2);
        pelmo::platform::inject_pointer_up(p);
    });
    settle();
}

pelmo::Rect Session::screen_rect(const pelmo::Control& control)
{
    return ui([&] {
        const pelmo::Point origin
            = pelmo::platform::client_to_screen(control.form()->window(), control.position());
        return pelmo::Rect::from_size(origin, control.size());
    });
}

void Session::tap(const pelmo::Control& control)
{
    const pelmo::Rect r = screen_rect(control);
    tap({ r.left + r.width() / 2, r.top + r.height() / 2 });
}

void Session::key_down(uint32_t vk)
{
    ui([&] { pelmo::platform::inject_key(vk, true); });
    settle();
}

void Session::key_up(uint32_t vk)
{
    ui([&] { pelmo::platform::inject_key(vk, false); });
    settle();
}

void Session::key(uint32_t vk)
{
    ui([&] {
        pelmo::platform::inject_key(vk, true);
        pelmo::platform::inject_key(vk, false);
    });
    settle();
}

void Session::type(std::u16string_view text)
{
    ui([&] { pelmo::platform::inject_text(text); });
    settle();
}

std::u16string Session::current_form_name()
{
    return ui([] {
        pelmo::Form* current = pelmo::Form::current();
        return current ? current->name() : std::u16string();
    });
}

uint32_t Session::pixel(int x, int y)
{
    paint_now();
    return ui([&] { return pelmo::platform::screen_surface().at(x, y) & 0x00FFFFFFu; });
}

void Session::paint_now()
{
    settle();
    // Painting waits until nothing else is queued; a screenshot wants it now.
    // Every window: the forms, a menu that is open over them, and their
    // child windows (an edit field).
    ui([] {
        std::vector<pelmo::platform::WindowHandle> pending = pelmo::platform::top_level_windows();
        while (!pending.empty()) {
            const pelmo::platform::WindowHandle window = pending.back();
            pending.pop_back();
            pelmo::platform::update_window(window);
            if (const auto* state = pelmo::platform::detail::find(window))
                pending.insert(pending.end(), state->children.begin(), state->children.end());
        }
    });
}

bool Session::save_screen(const std::string& host_path)
{
    paint_now();
    return ui([&] { return pelmo::platform::save_screen_png(host_path); });
}

int run_program(const CommandLine& command_line, const std::function<void(Session&)>& script,
    double timeout_seconds)
{
    Session session;
    session.m_channel = std::make_shared<Session::Channel>();
    std::unique_ptr<JobHook> hook;
    pelmo::Event ready(pelmo::Event::Reset::Manual);
    // Set when the program has ended; the watchdog wakes at once.
    pelmo::Event finished(pelmo::Event::Reset::Manual);

    std::thread runner([&] {
        // The script waits for the main form, runs, and asks the program
        // to end however it went.
        ready.wait();
        script(session);
        session.try_call([&] { session.form().request_exit(); });
    });
    std::thread watchdog([&, timeout_seconds] {
        if (!finished.wait_for(std::chrono::milliseconds(int64_t(timeout_seconds * 1000)))) {
            std::fprintf(stderr, "run_program: the program did not end within %.0f s\n", timeout_seconds);
            std::_Exit(3);
        }
    });

    if (!pelmo::platform::open_screen())
        ADD_FAILURE() << "no screen";
    const int code = run_tonaro(command_line, [&](FormMain& form) {
        session.m_form = &form;
        hook = std::make_unique<JobHook>();
        hook->attach(form.window());
        session.m_channel->window = form.window();
        session.m_channel->open = true;
        ready.set();
    });
    // A second copy hands its command line over and never shows a form.
    ready.set();
    runner.join();
    session.m_channel->open = false;
    hook.reset();
    finished.set();
    watchdog.join();
    return code;
}

}
