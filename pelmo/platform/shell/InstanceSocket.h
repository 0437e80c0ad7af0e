#pragma once
// The single-instance channel's Unix socket: its address, the check that a
// peer is this user, waiting on a descriptor until a deadline, the running
// copy's listening socket and a later start's side of one exchange. Any
// thread; every wait ends at the deadline given (steady-clock ms).

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>

#include "pelmo/system/Descriptor.h"

namespace pelmo::platform {

// The steady clock in milliseconds: the time base of every deadline.
int64_t steady_ms();

// A socket address holds about 100 bytes, less than a deep runtime folder
// may need. A longer path is reached through a descriptor of its folder,
// "/proc/self/fd/N/NAME", which bind and connect resolve like any other
// path; the descriptor stays open while the address lives.
class SocketAddress {
public:
    explicit SocketAddress(const std::string& path);
    bool ok() const { return m_ok; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t size() const { return sizeof m_address; }

private:
    sockaddr_un m_address {};
    Descriptor m_folder;
    bool m_ok { false };
};

// Whether the peer of a connected socket runs as this user.
bool peer_is_same_user(int fd);

// Waits for the events until the deadline; false on time-out or error.
bool wait_until(int fd, short events, int64_t deadline_ms);

// The running copy's socket, bound at `path` and listening (non-blocking);
// closed when it cannot be made. `device` and `inode` name the socket file
// made, so that only this one is ever removed.
struct ListeningSocket {
    Descriptor fd;
    dev_t device { 0 };
    ino_t inode { 0 };
};
ListeningSocket listen_at(const std::string& path, int backlog);
// Removes the socket file at `path` only while it is still the one made.
void remove_socket_file(const std::string& path, const ListeningSocket& socket);

enum class HandOverResult {
    Delivered, // answered: a window took it, or the dialog box came forward
    NoWindow, // answered: the running copy has no window to take it yet
    NoAnswer, // connected, but no answer within the deadline
    NoListener, // nobody listens on the channel
    TooLong, // more than the channel carries: never sent
};

// A later start's side of one exchange: connects to `path`, sends the text
// and waits for the answer, all before the deadline.
HandOverResult send_hand_over(const std::string& path, std::u16string_view text, int64_t deadline_ms);

}
