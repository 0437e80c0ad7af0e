#include "pelmo/platform/shell/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include "pelmo/platform/window/MessageBox.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Text.h"

namespace pelmo::platform {

namespace {

constexpr uint32_t WM_INSTANCE_HANDOVER = WM_APP + 0x51;
constexpr std::u16string_view receiver_class = u"PelmoInstanceReceiver";
// A hand-over starts with this tag and the time (steady clock, in ms)
// at which its sender stops waiting; the running copy never delivers
// after it.
constexpr char magic[4] = { 'T', 'N', 'H', '1' };
constexpr size_t header_bytes = sizeof magic + 8;
// Peers served at once; a further one waits in the queue.
constexpr size_t max_peers = 16;

using Clock = std::chrono::steady_clock;

int64_t now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

std::string channel_path(std::u16string_view name, const char* suffix)
{
    std::string folder = private_folder();
    if (folder.empty())
        return {};
    return folder + "/" + to_utf8(name) + suffix;
}

// A socket address holds about 100 bytes, less than a deep runtime
// folder may need. A longer path is reached through a descriptor of its
// folder, "/proc/self/fd/N/NAME", which bind and connect resolve like any
// other path; the descriptor stays open while the address is in use.
class SocketAddress {
public:
    explicit SocketAddress(const std::string& path)
    {
        if (path.empty())
            return;
        std::string reachable = path;
        if (path.size() >= sizeof m_address.sun_path) {
            size_t slash = path.rfind('/');
            if (slash == std::string::npos)
                return;
            m_folder_fd = ::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (m_folder_fd < 0)
                return;
            reachable = "/proc/self/fd/" + std::to_string(m_folder_fd) + path.substr(slash);
            if (reachable.size() >= sizeof m_address.sun_path)
                return;
        }
        m_address.sun_family = AF_UNIX;
        std::memcpy(m_address.sun_path, reachable.c_str(), reachable.size() + 1);
        m_ok = true;
    }
    ~SocketAddress()
    {
        if (m_folder_fd >= 0)
            ::close(m_folder_fd);
    }
    SocketAddress(const SocketAddress&) = delete;
    SocketAddress& operator=(const SocketAddress&) = delete;

    bool ok() const { return m_ok; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t size() const { return sizeof m_address; }

private:
    sockaddr_un m_address {};
    int m_folder_fd { -1 };
    bool m_ok { false };
};

bool same_user(int fd)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == getuid();
}

// Waits for the events until the deadline (steady ms); false on time-out.
bool wait_until(int fd, short events, int64_t deadline)
{
    for (;;) {
        int64_t left = deadline - now_ms();
        if (left <= 0)
            return false;
        pollfd p { fd, events, 0 };
        int r = poll(&p, 1, int(std::min<int64_t>(left, 1000)));
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return false;
    }
}

void sleep_ms(int64_t ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void close_fd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// An flock on a file of the private folder; -1 when not taken.
int lock_file(const std::string& path, int64_t wait_ms, bool& timed_out)
{
    timed_out = false;
    if (path.empty())
        return -1;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return -1;
    int64_t deadline = now_ms() + wait_ms;
    for (int64_t pause = 5;; pause = std::min<int64_t>(pause * 2, 50)) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return fd;
        if (errno != EWOULDBLOCK && errno != EINTR)
            break;
        if (now_ms() >= deadline) {
            timed_out = true;
            break;
        }
        sleep_ms(std::min(pause, deadline - now_ms()));
    }
    close(fd);
    return -1;
}

// A hand-over on its way to the user-interface thread. The listener
// cancels it at its deadline unless the user-interface thread took it
// first: it is delivered within the deadline or never.
struct Delivery {
    enum State { Pending, Taken, Done, Cancelled };
    std::u16string text;
    int64_t deadline { 0 };
    std::atomic<int> state { Pending };
    bool found { false };
};

}

struct SingleInstance::Listener {
    std::u16string window_class;
    std::u16string application_name;
    std::string path;
    dev_t socket_device { 0 };
    ino_t socket_inode { 0 };
    int socket_fd { -1 };
    int stop_pipe[2] { -1, -1 };
    int wake_pipe[2] { -1, -1 };
    WindowHandle receiver { nullptr };
    std::thread thread;

    std::mutex queue_mutex;
    std::deque<std::shared_ptr<Delivery>> queue;

    struct Peer {
        int fd { -1 };
        int64_t deadline { 0 };
        std::vector<uint8_t> bytes;
        std::shared_ptr<Delivery> delivery;
    };
    std::list<Peer> peers;

    void run();
    void accept_peers();
    // False when the peer is done with (answered or dropped).
    bool read_from(Peer& peer);
    bool finish_reading(Peer& peer);
    bool check_delivery(Peer& peer, int64_t now);
    void wake() const;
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
            log() << u"Application::EnumProc window found hwnd=" << (unsigned long)(uintptr_t)window
                  << u" 1\n";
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
    if (!listener)
        return 0;
    std::deque<std::shared_ptr<Delivery>> taken;
    {
        std::lock_guard guard(listener->queue_mutex);
        taken.swap(listener->queue);
    }
    for (auto& delivery : taken) {
        int pending = Delivery::Pending;
        // Too late, or cancelled meanwhile: the sender has given up.
        if (now_ms() >= delivery->deadline
            || !delivery->state.compare_exchange_strong(pending, Delivery::Taken))
            continue;
        delivery->found = deliver(*listener, delivery->text);
        delivery->state = Delivery::Done;
    }
    listener->wake();
    return 0;
}

}

void SingleInstance::Listener::wake() const
{
    uint8_t byte = 1;
    ssize_t ignored = write(wake_pipe[1], &byte, 1);
    (void)ignored;
}

void SingleInstance::Listener::accept_peers()
{
    for (;;) {
        int fd = accept4(socket_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        if (!same_user(fd)) {
            log() << u"SingleInstance: refused a peer of another user\n";
            close(fd);
            continue;
        }
        if (peers.size() >= max_peers) {
            close(fd);
            continue;
        }
        Peer peer;
        peer.fd = fd;
        peer.deadline = now_ms() + deadline_ms();
        peers.push_back(std::move(peer));
    }
}

bool SingleInstance::Listener::read_from(Peer& peer)
{
    uint8_t buffer[4096];
    for (;;) {
        ssize_t n = recv(peer.fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        if (n == 0)
            return finish_reading(peer);
        if (peer.bytes.size() + size_t(n) > header_bytes + max_bytes) {
            log() << u"SingleInstance: refused a hand-over over the limit\n";
            return false;
        }
        peer.bytes.insert(peer.bytes.end(), buffer, buffer + n);
    }
}

bool SingleInstance::Listener::finish_reading(Peer& peer)
{
    const std::vector<uint8_t>& b = peer.bytes;
    if (b.size() < header_bytes || std::memcmp(b.data(), magic, sizeof magic) != 0
        || (b.size() - header_bytes) % 2) {
        log() << u"SingleInstance: refused a malformed hand-over\n";
        return false;
    }
    uint64_t sender_deadline = 0;
    for (int i = 7; i >= 0; --i)
        sender_deadline = sender_deadline << 8 | b[sizeof magic + size_t(i)];
    // The sender's deadline, less a margin for the answer to reach it.
    int64_t margin = std::max(20, deadline_ms() / 10);
    peer.deadline = std::min(peer.deadline, int64_t(sender_deadline) - margin);
    pollfd p { peer.fd, 0, 0 };
    poll(&p, 1, 0);
    if (now_ms() >= peer.deadline || (p.revents & POLLHUP)) {
        log() << u"SingleInstance: dropped a hand-over its sender gave up on\n";
        return false;
    }
    auto delivery = std::make_shared<Delivery>();
    for (size_t i = header_bytes; i + 1 < b.size(); i += 2)
        delivery->text.push_back(char16_t(b[i] | (b[i + 1] << 8)));
    delivery->deadline = peer.deadline;
    {
        std::lock_guard guard(queue_mutex);
        queue.push_back(delivery);
    }
    peer.delivery = delivery;
    peer.bytes.clear();
    post_message(receiver, WM_INSTANCE_HANDOVER, 0, 0);
    return true;
}

bool SingleInstance::Listener::check_delivery(Peer& peer, int64_t now)
{
    Delivery& d = *peer.delivery;
    if (d.state == Delivery::Done) {
        uint8_t answer = d.found ? '1' : '0';
        send(peer.fd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        return false;
    }
    if (now >= peer.deadline) {
        int pending = Delivery::Pending;
        // Taken means the user-interface thread delivers right now: its
        // answer follows at once.
        if (d.state.compare_exchange_strong(pending, Delivery::Cancelled) || d.state == Delivery::Cancelled)
            return false;
    }
    return true;
}

void SingleInstance::Listener::run()
{
    std::vector<pollfd> fds;
    for (;;) {
        int64_t now = now_ms();
        int64_t next = now + 60000;
        fds.assign({ { stop_pipe[0], POLLIN, 0 }, { wake_pipe[0], POLLIN, 0 }, { socket_fd, POLLIN, 0 } });
        for (Peer& peer : peers) {
            // A peer whose hand-over is on its way is not polled (a hang-up
            // would wake the loop again and again); its deadline still counts.
            fds.push_back({ peer.delivery ? -1 : peer.fd, POLLIN, 0 });
            next = std::min(next, peer.deadline);
        }
        int r = poll(fds.data(), fds.size(), int(std::clamp<int64_t>(next - now, 0, 60000)));
        if (r < 0 && errno != EINTR)
            break;
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            uint8_t drain[64];
            while (read(wake_pipe[0], drain, sizeof drain) > 0) { }
        }
        now = now_ms();
        size_t index = 3;
        for (auto it = peers.begin(); it != peers.end(); ++index) {
            bool keep = true;
            if (!it->delivery && index < fds.size() && fds[index].revents)
                keep = read_from(*it);
            if (keep && it->delivery)
                keep = check_delivery(*it, now);
            else if (keep && now >= it->deadline)
                keep = false; // too slow: one deadline for the whole exchange
            if (keep) {
                ++it;
            } else {
                close(it->fd);
                it = peers.erase(it);
            }
        }
        if (fds[2].revents & POLLIN)
            accept_peers();
    }
    // Ending: a hand-over already delivered is answered (its sender must
    // not take it to a copy of its own); whatever was not delivered yet
    // never will be, and its sender tries again.
    for (Peer& peer : peers) {
        if (peer.delivery) {
            int pending = Delivery::Pending;
            if (!peer.delivery->state.compare_exchange_strong(pending, Delivery::Cancelled))
                check_delivery(peer, now_ms());
        }
        close(peer.fd);
    }
    peers.clear();
}

SingleInstance::SingleInstance(std::u16string_view name)
    : m_name(name)
{
}

SingleInstance::~SingleInstance()
{
    stop_listening();
    close_fd(m_life_fd);
    release();
}

int SingleInstance::deadline_ms()
{
    static const int value = [] {
        const char* text = std::getenv("TONARO_INSTANCE_DEADLINE_MS");
        int ms = text ? std::atoi(text) : 0;
        return ms > 0 ? std::clamp(ms, 100, 60000) : 5000;
    }();
    return value;
}

std::string SingleInstance::socket_path(std::u16string_view name) { return channel_path(name, ".sock"); }

SingleInstance::Lock SingleInstance::acquire()
{
    if (m_lock_fd >= 0)
        return Lock::Held;
    bool timed_out = false;
    m_lock_fd = lock_file(channel_path(m_name, ".lock"), int64_t(4) * deadline_ms(), timed_out);
    if (m_lock_fd >= 0)
        return Lock::Held;
    if (timed_out)
        log() << u"SingleInstance: another start kept the start lock; going on without it\n";
    return timed_out ? Lock::TimedOut : Lock::Unavailable;
}

void SingleInstance::release() { close_fd(m_lock_fd); }

bool SingleInstance::is_held() const { return m_lock_fd >= 0; }

bool SingleInstance::take_life_lock()
{
    if (m_life_fd >= 0)
        return true;
    bool timed_out = false;
    m_life_fd = lock_file(channel_path(m_name, ".run"), 0, timed_out);
    return m_life_fd >= 0;
}

SingleInstance::HandOver SingleInstance::hand_over(std::u16string_view text)
{
    if (text.size() * 2 > max_bytes)
        return HandOver::TooLong;
    SocketAddress address(channel_path(m_name, ".sock"));
    if (!address.ok())
        return HandOver::NoListener;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return HandOver::NoListener;
    const int64_t deadline = now_ms() + deadline_ms();
    // A full queue answers EAGAIN at once: try again until the deadline.
    HandOver result = HandOver::NoAnswer;
    for (;;) {
        if (connect(fd, address.get(), address.size()) == 0)
            break;
        if (errno == EINPROGRESS && wait_until(fd, POLLOUT, deadline))
            break;
        if ((errno == EAGAIN || errno == EINTR) && now_ms() < deadline) {
            sleep_ms(10);
            continue;
        }
        result = errno == EAGAIN || errno == EINPROGRESS ? HandOver::NoAnswer : HandOver::NoListener;
        close(fd);
        return result;
    }
    if (!same_user(fd)) {
        close(fd);
        return HandOver::NoListener;
    }
    std::vector<uint8_t> bytes(magic, magic + sizeof magic);
    for (int i = 0; i < 8; ++i)
        bytes.push_back(uint8_t(uint64_t(deadline) >> (8 * i)));
    for (char16_t c : text) {
        bytes.push_back(uint8_t(c & 0xFF));
        bytes.push_back(uint8_t(c >> 8));
    }
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += size_t(n);
        } else if ((n < 0 && errno != EAGAIN && errno != EINTR) || !wait_until(fd, POLLOUT, deadline)) {
            close(fd);
            return HandOver::NoAnswer;
        }
    }
    shutdown(fd, SHUT_WR);
    uint8_t answer = 0;
    while (wait_until(fd, POLLIN, deadline)) {
        ssize_t n = recv(fd, &answer, 1, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n == 1)
            result = answer == '1' ? HandOver::Delivered
                : answer == '0'    ? HandOver::NoWindow
                                   : HandOver::NoAnswer;
        break;
    }
    close(fd);
    return result;
}

SingleInstance::Start SingleInstance::start(std::u16string_view text, std::u16string_view window_class,
    std::u16string_view application_name)
{
    const int64_t give_up = now_ms() + int64_t(3) * deadline_ms();
    for (;;) {
        if (take_life_lock()) {
            if (!listen(window_class, application_name))
                log() << u"SingleInstance: running without a channel for later starts\n";
            return Start::Running;
        }
        HandOver result = hand_over(text);
        if (result == HandOver::Delivered)
            return Start::HandedOver;
        if (result == HandOver::TooLong || now_ms() >= give_up) {
            log() << u"SingleInstance: the running copy did not take the command line (" << int(result)
                  << u")\n";
            return Start::NotHandedOver;
        }
        // The running copy is starting, busy or ending: try again shortly.
        sleep_ms(std::min(100, deadline_ms() / 10));
    }
}

bool SingleInstance::listen(std::u16string_view window_class, std::u16string_view application_name)
{
    if (m_listener)
        return true;
    auto listener = std::make_unique<Listener>();
    listener->window_class = window_class;
    listener->application_name = application_name;
    listener->path = channel_path(m_name, ".sock");
    SocketAddress address(listener->path);
    if (!address.ok())
        return false;
    listener->socket_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener->socket_fd < 0)
        return false;
    // With the life lock held, a socket file left there is from a copy that
    // crashed.
    unlink(listener->path.c_str());
    struct stat bound;
    if (bind(listener->socket_fd, address.get(), address.size()) != 0
        || ::listen(listener->socket_fd, 16) != 0 || lstat(listener->path.c_str(), &bound) != 0
        || pipe2(listener->stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0
        || pipe2(listener->wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        close_fd(listener->socket_fd);
        close_fd(listener->stop_pipe[0]);
        close_fd(listener->stop_pipe[1]);
        return false;
    }
    listener->socket_device = bound.st_dev;
    listener->socket_inode = bound.st_ino;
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
    close_fd(l.socket_fd);
    // Only the socket this copy made goes; one that took its name since is
    // another's.
    struct stat now;
    if (lstat(l.path.c_str(), &now) == 0 && now.st_dev == l.socket_device && now.st_ino == l.socket_inode)
        unlink(l.path.c_str());
    for (int* pipe : { l.stop_pipe, l.wake_pipe }) {
        close_fd(pipe[0]);
        close_fd(pipe[1]);
    }
    if (is_window(l.receiver)) {
        set_window_data(l.receiver, nullptr);
        destroy_window(l.receiver);
    }
    m_listener.reset();
}

}
