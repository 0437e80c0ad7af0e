// The single-instance hand-over as a running copy receives it: any bytes
// sent down the channel's socket by a peer of the same user. The running
// copy is this process (its Application took the single-instance lock and
// listens; its form window takes WM_COPYDATA); each input is one peer that
// connects, sends, closes its side and waits for the answer, while this
// thread dispatches the messages that deliver it. What the window receives
// goes the program's way: the file named, its folder, the browser's row.

#include "app/browser/FolderListing.h"
#include "app/program/CommandLine.h"
#include "pelmo/platform/shell/SingleInstance.h"
#include "pelmo/platform/window/Messages.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/FileInfo.h"
#include "pelmo/system/Paths.h"
#include "pelmo/ui/Application.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace pelmo::platform;

namespace {

constexpr std::u16string_view name = u"FuzzHandOver";

intptr_t form_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    if (message != WM_COPYDATA)
        return default_window_proc(window, message, wparam, lparam);
    const auto* data = reinterpret_cast<const CopyData*>(lparam);
    if (data->tag != 0 || data->size % 2 || data->size > pelmo::platform::SingleInstance::max_bytes)
        __builtin_trap(); // only whole UTF-16 text within the limit reaches a window
    const std::u16string text(static_cast<const char16_t*>(data->data), data->size / 2);
    const std::u16string file = tonaro::file_from_command_line(text);
    if (!file.empty()) {
        tonaro::normalise_folder(pelmo::parent(file));
        tonaro::is_audio_file(file);
        pelmo::FileInfo(file).exists();
    }
    return 1;
}

// The running copy, made once: a private folder for the channel, the lock
// taken, the form window of the program's class.
pelmo::Application* running_copy()
{
    const char* dir = std::getenv("TMPDIR");
    const std::string runtime
        = std::string(dir && *dir ? dir : "/tmp") + "/tonaro-fuzz-rt-" + std::to_string(getpid());
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("TONARO_INSTANCE_DEADLINE_MS", "1000", 1);
    auto* app = new pelmo::Application(nullptr);
    if (app->show_running_instance_open_bracket(u"", std::u16string(name)))
        __builtin_trap(); // nobody else runs in this private folder
    register_class({ app->window_class_name(), CS_HREDRAW | CS_VREDRAW, form_proc });
    create_window(app->window_class_name(), u"Fuzz", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr);
    app->show_running_instance_close_bracket();
    return app;
}

void dispatch_waiting()
{
    Message m;
    while (peek_message(m, true)) {
        translate_message(m);
        dispatch_message(m);
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static pelmo::Application* app = running_copy();
    (void)app;
    static const std::string path = SingleInstance::socket_path(u"PelmoClass_" + std::u16string(name));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path)
        __builtin_trap();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        __builtin_trap(); // the running copy always listens
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            break; // refused midway (over the limit)
        dispatch_waiting();
        pollfd p { fd, POLLOUT, 0 };
        poll(&p, 1, 1);
    }
    shutdown(fd, SHUT_WR);
    // The answer (or the close), while this thread delivers.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        dispatch_waiting();
        pollfd p { fd, POLLIN, 0 };
        if (poll(&p, 1, 1) > 0) {
            char answer[8];
            [[maybe_unused]] ssize_t n = recv(fd, answer, sizeof answer, 0);
            break;
        }
        if (std::chrono::steady_clock::now() > give_up)
            __builtin_trap(); // the running copy neither answered nor closed
    }
    close(fd);
    dispatch_waiting();
    return 0;
}
