/*
 * Runs the running copy's side of the channel on its own thread. One poll loop watches a stop
 * pipe, a wake pipe written after each round of deliveries, the listening socket and every peer
 * still being read. Each peer moves from reading, to a posted Delivery, to an answer or a drop,
 * and is erased once done. A deadline bounds each peer's whole exchange, and the nearest deadline
 * sets the poll timeout. The destructor writes the stop pipe, joins the thread and removes the
 * socket file, and only then drops the HandOverDelivery.
 */
#include "pelmo/platform/shell/InstanceListener.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "pelmo/platform/shell/HandOverCodec.h"
#include "pelmo/system/Log.h"

namespace pelmo::platform {

std::unique_ptr<InstanceListener> InstanceListener::start(const std::string& path,
    std::u16string window_class, std::u16string application_name, int deadline_ms)
{
    // The socket's backlog is max_peers as well.
    ListeningSocket socket = listen_at(path, int(max_peers));
    Pipe stop = make_pipe();
    Pipe wake = make_pipe();
    if (!socket.fd || !stop.is_open() || !wake.is_open())
        return nullptr;
    std::unique_ptr<InstanceListener> listener(
        new InstanceListener(path, std::move(socket), std::move(stop), std::move(wake), deadline_ms));
    // The callback keeps a raw pointer; m_delivery is reset in the destructor only after the
    // thread is joined, so the listener outlives it.
    InstanceListener* raw = listener.get();
    listener->m_delivery = std::make_unique<HandOverDelivery>(std::move(window_class),
        std::move(application_name), [raw] { raw->wake(); });
    if (!listener->Thread::start())
        return nullptr;
    return listener;
}

InstanceListener::InstanceListener(std::string path, ListeningSocket socket, Pipe stop, Pipe wake,
    int deadline_ms)
    : m_path(std::move(path))
    , m_deadline_ms(deadline_ms)
    , m_socket(std::move(socket))
    , m_stop(std::move(stop))
    , m_wake(std::move(wake))
{
}

InstanceListener::~InstanceListener()
{
    request_stop();
    uint8_t byte = 1;
    // The byte wakes a poll that may be sleeping up to 60 seconds; request_stop alone would be
    // seen only on the next pass.
    [[maybe_unused]] ssize_t ignored = write(m_stop.write.get(), &byte, 1);
    join();
    remove_socket_file(m_path, m_socket);
    // Hand-overs still queued are dropped with the receiver window.
    m_delivery.reset();
}

void InstanceListener::wake() const
{
    uint8_t byte = 1;
    [[maybe_unused]] ssize_t ignored = write(m_wake.write.get(), &byte, 1);
}

void InstanceListener::accept_peers()
{
    for (;;) {
        // Non-blocking accept: the loop takes every queued connection and stops at the first
        // failure, normally once the queue is empty.
        Descriptor fd(accept4(m_socket.fd.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (!fd)
            return;
        if (!peer_is_same_user(fd.get())) {
            log() << u"SingleInstance: refused a peer of another user\n";
            continue;
        }
        if (m_peers.size() >= max_peers)
            continue;
        Peer peer;
        peer.fd = std::move(fd);
        // The deadline starts at accept and covers reading, delivery and the answer.
        peer.deadline = steady_ms() + m_deadline_ms;
        m_peers.push_back(std::move(peer));
    }
}

bool InstanceListener::read_from(Peer& peer)
{
    uint8_t buffer[4096];
    for (;;) {
        // Reads until EAGAIN, which keeps the peer for more; any other error drops it. The
        // sender's shutdown of its writing side shows as 0, the end of the message.
        ssize_t n = recv(peer.fd.get(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK;
        if (n == 0)
            return finish_reading(peer);
        // Checked before appending, so a peer never holds more than max_message_bytes (65548).
        if (peer.bytes.size() + size_t(n) > HandOverLayout::max_message_bytes) {
            log() << u"SingleInstance: refused a hand-over over the limit\n";
            return false;
        }
        peer.bytes.insert(peer.bytes.end(), buffer, buffer + n);
    }
}

bool InstanceListener::finish_reading(Peer& peer)
{
    DecodedHandOver decoded = decode_hand_over(peer.bytes);
    peer.bytes.clear();
    if (!decoded.ok()) {
        log() << u"SingleInstance: refused a malformed hand-over (" << int(decoded.error) << u")\n";
        return false;
    }
    // The sender's deadline, less a margin for the answer to reach it.
    const int64_t margin = std::max(20, m_deadline_ms / 10);
    // Whichever comes first wins: the listener's own deadline or the sender's deadline less the
    // margin.
    peer.deadline = std::min(peer.deadline, decoded.message.deadline_ms - margin);
    pollfd p { peer.fd.get(), 0, 0 };
    // A zero timeout only looks whether the sender has already hung up.
    poll(&p, 1, 0);
    if (steady_ms() >= peer.deadline || (p.revents & POLLHUP)) {
        log() << u"SingleInstance: dropped a hand-over its sender gave up on\n";
        return false;
    }
    auto delivery = std::make_shared<Delivery>();
    delivery->text = std::move(decoded.message.text);
    delivery->deadline_ms = peer.deadline;
    // The peer keeps a share, so state and found stay readable after the user-interface thread
    // drops its copy.
    peer.delivery = delivery;
    m_delivery->post(std::move(delivery));
    return true;
}

bool InstanceListener::check_delivery(Peer& peer, int64_t now)
{
    Delivery& d = *peer.delivery;
    // Done: answers once, ignoring send failure, and ends the peer. Otherwise it keeps waiting
    // until the deadline. At the deadline a successful cancel drops the peer unanswered; a failed
    // one means the delivery was taken, so the peer stays for a later round.
    if (d.state == Delivery::Done) {
        uint8_t answer = encode_answer(d.found);
        send(peer.fd.get(), &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        return false;
    }
    return now < peer.deadline || !d.cancel();
}

void InstanceListener::run()
{
    std::vector<pollfd> fds;
    while (!stop_requested()) {
        int64_t now = steady_ms();
        // With no peers it sleeps at most 60 seconds before re-checking stop_requested.
        int64_t next = now + 60000;
        fds.assign({ { m_stop.read.get(), POLLIN, 0 }, { m_wake.read.get(), POLLIN, 0 },
            { m_socket.fd.get(), POLLIN, 0 } });
        for (Peer& peer : m_peers) {
            // A peer whose hand-over is on its way is not polled (a hang-up
            // would wake the loop again and again); its deadline still counts.
            fds.push_back({ peer.delivery ? -1 : peer.fd.get(), POLLIN, 0 });
            next = std::min(next, peer.deadline);
        }
        // The clamp turns an overdue deadline into a zero timeout, so that peer is dropped on this
        // pass.
        int r = poll(fds.data(), fds.size(), int(std::clamp<int64_t>(next - now, 0, 60000)));
        if (r < 0 && errno != EINTR)
            break;
        // Any event on the stop pipe ends the loop, a hang-up included.
        if (fds[0].revents)
            break;
        if (fds[1].revents & POLLIN) {
            uint8_t drain[64];
            // Draining keeps the pipe from waking every later poll; the wake itself only makes the
            // walk below re-check delivery states.
            while (read(m_wake.read.get(), drain, sizeof drain) > 0) { }
        }
        now = steady_ms();
        // Index 3 skips the three fixed entries. Peers accepted below are added only after this
        // walk, so fds and m_peers stay in step.
        size_t index = 3;
        for (auto it = m_peers.begin(); it != m_peers.end(); ++index) {
            bool keep = true;
            if (!it->delivery && index < fds.size() && fds[index].revents)
                keep = read_from(*it);
            if (keep && it->delivery)
                keep = check_delivery(*it, now);
            else if (keep && now >= it->deadline)
                keep = false; // too slow: one deadline for the whole exchange
            it = keep ? std::next(it) : m_peers.erase(it);
        }
        if (fds[2].revents & POLLIN)
            accept_peers();
    }
    // Ending: a hand-over already delivered is answered (its sender must
    // not take it to a copy of its own); whatever was not delivered yet
    // never will be, and its sender tries again.
    for (Peer& peer : m_peers) {
        // Cancelling succeeds for Pending ones, which the user-interface thread then skips. A Done
        // one is answered, and one still Taken gets nothing.
        if (peer.delivery && !peer.delivery->cancel())
            check_delivery(peer, steady_ms());
    }
    m_peers.clear();
}

}
