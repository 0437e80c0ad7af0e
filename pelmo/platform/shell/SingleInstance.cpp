#include "pelmo/platform/shell/SingleInstance.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "pelmo/platform/window/MessageBox.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/Event.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Text.h"

namespace pelmo::platform {

namespace {

    // How long either side waits for the other before giving up.
    constexpr int peer_timeout_ms = 5000;
    constexpr uint32_t WM_INSTANCE_HANDOVER = WM_APP + 0x51;
    constexpr std::u16string_view receiver_class = u"PelmoInstanceReceiver";

    std::string channel_path(std::u16string_view name, const char* suffix)
    {
        std::string folder = private_folder();
        if (folder.empty())
            return {};
        std::string path = folder + "/" + to_utf8(name) + suffix;
        // A socket address holds about 100 bytes; a long folder gets a
        // hashed name instead of a cut one.
        if (path.size() >= sizeof(sockaddr_un::sun_path)) {
            char hashed[32];
            std::snprintf(hashed, sizeof hashed, "/p%016zx", std::hash<std::u16string_view>()(name));
            path = folder + hashed + suffix;
        }
        if (path.size() >= sizeof(sockaddr_un::sun_path))
            return {};
        return path;
    }

    bool make_address(const std::string& path, sockaddr_un& address)
    {
        if (path.empty() || path.size() >= sizeof address.sun_path)
            return false;
        std::memset(&address, 0, sizeof address);
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        return true;
    }

    bool same_user(int fd)
    {
        ucred credentials {};
        socklen_t length = sizeof credentials;
        return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == getuid();
    }

    bool wait_ready(int fd, short events, int timeout_ms)
    {
        pollfd p { fd, events, 0 };
        for (;;) {
            int r = poll(&p, 1, timeout_ms);
            if (r < 0 && errno == EINTR)
                continue;
            return r > 0;
        }
    }

    bool write_all(int fd, const uint8_t* data, size_t size)
    {
        while (size > 0) {
            if (!wait_ready(fd, POLLOUT, peer_timeout_ms))
                return false;
            ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            size -= size_t(n);
        }
        return true;
    }

    // Everything up to the peer's end of sending; none when it sends more
    // than the limit or stalls.
    std::optional<std::vector<uint8_t>> read_bounded(int fd, size_t limit)
    {
        std::vector<uint8_t> data;
        uint8_t buffer[4096];
        for (;;) {
            if (!wait_ready(fd, POLLIN, peer_timeout_ms))
                return std::nullopt;
            ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return std::nullopt;
            if (n == 0)
                return data;
            if (data.size() + size_t(n) > limit)
                return std::nullopt;
            data.insert(data.end(), buffer, buffer + n);
        }
    }

    struct Delivery {
        std::u16string text;
        Event done { Event::Reset::Manual };
        std::atomic<bool> found { false };
    };

}

struct SingleInstance::Listener {
    std::u16string window_class;
    std::u16string application_name;
    std::string path;
    int socket_fd { -1 };
    int stop_pipe[2] { -1, -1 };
    WindowHandle receiver { nullptr };
    std::thread thread;

    void run();
    void serve(int connection);
};

namespace {

    // On the user-interface thread: the window search of the running copy.
    bool deliver(SingleInstance::Listener& listener, const std::u16string& text)
    {
        for (WindowHandle window : top_level_windows()) {
            if (get_parent(window))
                continue;
            std::u16string class_name = get_class_name(window);
            if (class_name == listener.window_class) {
                log() << u"Application::EnumProc window found hwnd=" << (unsigned long)(uintptr_t)window << u" 1\n";
                CopyData data;
                data.tag = 0;
                data.size = uint32_t(text.size() * 2);
                data.data = text.data();
                send_message(window, WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&data));
                log() << u"Application::EnumProc window found 2\n";
                raise_screen();
                return true;
            }
            if (class_name == dialog_class_name && get_window_text(window) == listener.application_name) {
                log() << u"Application::EnumProc window found 2\n";
                set_foreground_window(window);
                raise_screen();
                return true;
            }
        }
        return false;
    }

    intptr_t receiver_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
    {
        if (message != WM_INSTANCE_HANDOVER)
            return default_window_proc(window, message, wparam, lparam);
        auto* listener = static_cast<SingleInstance::Listener*>(get_window_data(window));
        auto* delivery = reinterpret_cast<std::shared_ptr<Delivery>*>(lparam);
        if (listener)
            (*delivery)->found = deliver(*listener, (*delivery)->text);
        (*delivery)->done.set();
        delete delivery;
        return 0;
    }

}

void SingleInstance::Listener::serve(int connection)
{
    if (!same_user(connection)) {
        log() << u"SingleInstance: refused a peer of another user\n";
        return;
    }
    auto bytes = read_bounded(connection, max_bytes);
    if (!bytes || bytes->size() % 2 != 0) {
        log() << u"SingleInstance: refused a malformed hand-over\n";
        return;
    }
    auto delivery = std::make_shared<Delivery>();
    for (size_t i = 0; i + 1 < bytes->size(); i += 2)
        delivery->text.push_back(char16_t((*bytes)[i] | ((*bytes)[i + 1] << 8)));
    auto* posted = new std::shared_ptr<Delivery>(delivery);
    if (!post_message(receiver, WM_INSTANCE_HANDOVER, 0, reinterpret_cast<intptr_t>(posted))) {
        delete posted;
        return;
    }
    delivery->done.wait_for(std::chrono::milliseconds(peer_timeout_ms));
    uint8_t answer = delivery->found ? '1' : '0';
    write_all(connection, &answer, 1);
}

void SingleInstance::Listener::run()
{
    for (;;) {
        pollfd p[2] = { { socket_fd, POLLIN, 0 }, { stop_pipe[0], POLLIN, 0 } };
        int r = poll(p, 2, -1);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || (p[1].revents & (POLLIN | POLLHUP)))
            return;
        if (!(p[0].revents & POLLIN))
            continue;
        int connection = accept4(socket_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        serve(connection);
        close(connection);
    }
}

SingleInstance::SingleInstance(std::u16string_view name)
    : m_name(name)
{
}

SingleInstance::~SingleInstance()
{
    stop_listening();
    release();
}

bool SingleInstance::acquire()
{
    if (m_lock_fd >= 0)
        return true;
    std::string path = channel_path(m_name, ".lock");
    if (path.empty())
        return false;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(fd);
            return false;
        }
    }
    m_lock_fd = fd;
    return true;
}

void SingleInstance::release()
{
    if (m_lock_fd < 0)
        return;
    flock(m_lock_fd, LOCK_UN);
    close(m_lock_fd);
    m_lock_fd = -1;
}

bool SingleInstance::is_held() const
{
    return m_lock_fd >= 0;
}

bool SingleInstance::hand_over(std::u16string_view text)
{
    sockaddr_un address;
    if (!make_address(channel_path(m_name, ".sock"), address))
        return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool found = false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && same_user(fd)) {
        std::vector<uint8_t> bytes;
        bytes.reserve(text.size() * 2);
        for (char16_t c : text) {
            bytes.push_back(uint8_t(c & 0xFF));
            bytes.push_back(uint8_t(c >> 8));
        }
        if (bytes.size() <= max_bytes && write_all(fd, bytes.data(), bytes.size())) {
            shutdown(fd, SHUT_WR);
            auto answer = read_bounded(fd, 1);
            found = answer && answer->size() == 1 && (*answer)[0] == '1';
        }
    }
    close(fd);
    return found;
}

bool SingleInstance::listen(std::u16string_view window_class, std::u16string_view application_name)
{
    if (m_listener)
        return true;
    auto listener = std::make_unique<Listener>();
    listener->window_class = window_class;
    listener->application_name = application_name;
    listener->path = channel_path(m_name, ".sock");
    sockaddr_un address;
    if (!make_address(listener->path, address))
        return false;
    listener->socket_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener->socket_fd < 0)
        return false;
    // With the lock held and nobody answering, a socket file left there is
    // from a copy that crashed.
    unlink(listener->path.c_str());
    if (bind(listener->socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener->socket_fd, 4) != 0 || pipe2(listener->stop_pipe, O_CLOEXEC) != 0) {
        close(listener->socket_fd);
        return false;
    }
    register_class({ std::u16string(receiver_class), 0, receiver_proc });
    listener->receiver = create_window(receiver_class, u"", WS_POPUP, 0, 0, 0, 0, nullptr);
    set_window_data(listener->receiver, listener.get());
    Listener* raw = listener.get();
    listener->thread = std::thread([raw] { raw->run(); });
    m_listener = std::move(listener);
    return true;
}

void SingleInstance::stop_listening()
{
    if (!m_listener)
        return;
    Listener& l = *m_listener;
    uint8_t stop = 1;
    ssize_t ignored = write(l.stop_pipe[1], &stop, 1);
    (void)ignored;
    if (l.thread.joinable())
        l.thread.join();
    close(l.socket_fd);
    close(l.stop_pipe[0]);
    close(l.stop_pipe[1]);
    unlink(l.path.c_str());
    if (is_window(l.receiver)) {
        set_window_data(l.receiver, nullptr);
        destroy_window(l.receiver);
    }
    m_listener.reset();
}

}
