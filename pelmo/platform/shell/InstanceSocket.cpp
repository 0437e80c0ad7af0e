/*
 * Provides the socket operations for both sides of the channel. The running copy uses the address,
 * listening and socket-file removal; a later start uses send_hand_over. Every wait is measured
 * against an absolute steady_ms deadline, so repeated polls and retries never stretch the total
 * time. The listening socket records the device and inode of the file it bound, and
 * remove_socket_file compares them before unlinking.
 */
#include "pelmo/platform/shell/InstanceSocket.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "pelmo/platform/shell/HandOverCodec.h"

namespace pelmo::platform {

int64_t steady_ms()
{
    using namespace std::chrono;
    // Steady-clock milliseconds, unaffected by changes to the wall clock; only differences and
    // comparisons between values mean anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

SocketAddress::SocketAddress(const std::string& path)
{
    if (path.empty())
        return;
    std::string reachable = path;
    // A path too long for sun_path with its terminator is reached through a descriptor of its
    // folder. /proc/self/fd/N/name stays short, and m_folder keeps the folder open for as long as
    // the address lives.
    if (path.size() >= sizeof m_address.sun_path) {
        size_t slash = path.rfind('/');
        if (slash == std::string::npos)
            return;
        m_folder.reset(::open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!m_folder)
            return;
        reachable = "/proc/self/fd/" + std::to_string(m_folder.get()) + path.substr(slash);
        // A file name that is itself too long still leaves the address not ok.
        if (reachable.size() >= sizeof m_address.sun_path)
            return;
    }
    m_address.sun_family = AF_UNIX;
    std::memcpy(m_address.sun_path, reachable.c_str(), reachable.size() + 1);
    m_ok = true;
}

bool peer_is_same_user(int fd)
{
    ucred credentials {};
    socklen_t length = sizeof credentials;
    // SO_PEERCRED gives the credentials of the process at the other end; only the same uid as ours
    // passes.
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == getuid();
}

bool wait_until(int fd, short events, int64_t deadline)
{
    for (;;) {
        int64_t left = deadline - steady_ms();
        if (left <= 0)
            return false;
        pollfd p { fd, events, 0 };
        // Polls at most a second at a time and re-reads the clock, so EINTR and long deadlines
        // stay bounded. Any returned event counts as ready, error and hang-up included.
        int r = poll(&p, 1, int(std::min<int64_t>(left, 1000)));
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return false;
    }
}

ListeningSocket listen_at(const std::string& path, int backlog)
{
    ListeningSocket result;
    SocketAddress address(path);
    if (!address.ok())
        return result;
    Descriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd)
        return result;
    // The caller holds the life lock: a socket file left there is from a
    // copy that crashed.
    unlink(path.c_str());
    struct stat bound;
    // The lstat after bind records the file this bind made, which is the identity
    // remove_socket_file later checks.
    if (bind(fd.get(), address.get(), address.size()) != 0 || ::listen(fd.get(), backlog) != 0
        || lstat(path.c_str(), &bound) != 0)
        return result;
    result.fd = std::move(fd);
    result.device = bound.st_dev;
    result.inode = bound.st_ino;
    return result;
}

void remove_socket_file(const std::string& path, const ListeningSocket& socket)
{
    // One that took the name since is another's.
    struct stat now;
    if (lstat(path.c_str(), &now) == 0 && now.st_dev == socket.device && now.st_ino == socket.inode)
        unlink(path.c_str());
}

HandOverResult send_hand_over(const std::string& path, std::u16string_view text, int64_t deadline)
{
    const std::vector<uint8_t> bytes = encode_hand_over(text, deadline);
    // An empty encoding covers both a text over the limit and a negative deadline, and both report
    // TooLong.
    if (bytes.empty())
        return HandOverResult::TooLong;
    SocketAddress address(path);
    if (!address.ok())
        return HandOverResult::NoListener;
    Descriptor fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd)
        return HandOverResult::NoListener;
    // A full queue answers EAGAIN at once: try again until the deadline.
    for (;;) {
        if (connect(fd.get(), address.get(), address.size()) == 0)
            break;
        if (errno == EINPROGRESS && wait_until(fd.get(), POLLOUT, deadline))
            break;
        if ((errno == EAGAIN || errno == EINTR) && steady_ms() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        // EAGAIN or EINPROGRESS here means a listener was there but too busy or too slow, so the
        // result is NoAnswer. Other errors, such as a missing file or a refused connection, mean
        // NoListener.
        return errno == EAGAIN || errno == EINPROGRESS ? HandOverResult::NoAnswer
                                                       : HandOverResult::NoListener;
    }
    // Checks the listener is this user's before any text is sent to it.
    if (!peer_is_same_user(fd.get()))
        return HandOverResult::NoListener;
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = send(fd.get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += size_t(n);
        else if ((n < 0 && errno != EAGAIN && errno != EINTR) || !wait_until(fd.get(), POLLOUT, deadline))
            return HandOverResult::NoAnswer;
    }
    // Closing the writing side marks the end of the message, which the listener reads as 0 bytes.
    shutdown(fd.get(), SHUT_WR);
    uint8_t answer = 0;
    while (wait_until(fd.get(), POLLIN, deadline)) {
        ssize_t n = recv(fd.get(), &answer, 1, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // A close without an answer (0) or any other error ends with NoAnswer.
        if (n != 1)
            break;
        switch (decode_answer(answer)) {
        case HandOverAnswer::Delivered:
            return HandOverResult::Delivered;
        case HandOverAnswer::NoWindow:
            return HandOverResult::NoWindow;
        case HandOverAnswer::Unknown:
            return HandOverResult::NoAnswer;
        }
    }
    return HandOverResult::NoAnswer;
}

}
