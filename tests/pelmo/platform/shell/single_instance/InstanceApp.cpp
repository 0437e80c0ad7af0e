// Acts as the program for the single-instance tests:
//   instance_app NAME OUT_FILE EXPECTED [COMMAND LINE...]
// A first start shows its form window and writes every command line handed
// over to OUT_FILE, one per line, ending after EXPECTED of them (or after
// ten seconds). A later start hands its command line over and ends with 0;
// it prints "handed over" (or "not handed over" and ends with 1 when the
// running copy did not take it). EXPECTED -1 makes the first start crash instead.
// The first start prints "running PID" once its form exists.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "pelmo/platform/window/Window.h"
#include "pelmo/system/Text.h"
#include "pelmo/ui/Application.h"

using namespace pelmo;
using namespace pelmo::platform;

namespace {

FILE* g_out = nullptr;
int g_expected = 0;
int g_received = 0;

intptr_t form_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    if (message == WM_COPYDATA) {
        auto* data = reinterpret_cast<const CopyData*>(lparam);
        std::u16string text(static_cast<const char16_t*>(data->data), data->size / 2);
        std::fprintf(g_out, "%s\n", to_utf8(text).c_str());
        std::fflush(g_out);
        if (++g_received >= g_expected)
            post_quit_message(0);
        return 1;
    }
    if (message == WM_TIMER) {
        post_quit_message(3);
        return 0;
    }
    return default_window_proc(window, message, wparam, lparam);
}

}

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    std::u16string name = from_utf8(argv[1]);
    std::string command_line;
    for (int i = 4; i < argc; ++i)
        command_line += (i > 4 ? " " : "") + std::string(argv[i]);
    g_expected = std::atoi(argv[3]);

    Application app(nullptr);
    if (app.show_running_instance_open_bracket(from_utf8(command_line), name)) {
        std::printf(app.not_handed_over() ? "not handed over\n" : "handed over\n");
        return app.not_handed_over() ? 1 : 0;
    }
    g_out = std::fopen(argv[2], "w");
    if (!g_out)
        return 2;
    register_class({ app.window_class_name(), CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, form_proc });
    WindowHandle form = create_window(app.window_class_name(), u"Loading...", WS_POPUP | WS_VISIBLE, 0, 52,
        480, 536, nullptr);
    set_timer(form, 1, 10000);
    // EXPECTED -1: crash while running, leaving the channel's socket behind.
    if (g_expected < 0)
        std::abort();
    // The form exists: later starts may now find it.
    app.show_running_instance_close_bracket();
    std::printf("running %d\n", int(getpid()));
    std::fflush(stdout);
    Message m;
    while (get_message(m)) {
        translate_message(m);
        dispatch_message(m);
    }
    destroy_window(form);
    std::fclose(g_out);
    return int(m.wparam);
}
