#pragma once
// The running copy's side of the single-instance channel: a thread that
// accepts peers of this user on the listening socket, reads each one's
// hand-over (all peers at once, so a slow one delays nobody; each within
// one deadline for its whole exchange, and at most max_peers at a time),
// decodes it, hands it to the user-interface thread through a
// HandOverDelivery and sends the sender its answer.
//
// Made and destroyed on the user-interface thread. Destroying it stops the
// thread at once (it never waits for a peer), answers the hand-overs
// already delivered, drops the others (their senders try again) and
// removes the socket file while it is still the one made.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "pelmo/platform/shell/HandOverDelivery.h"
#include "pelmo/platform/shell/InstanceSocket.h"
#include "pelmo/system/Descriptor.h"
#include "pelmo/system/Thread.h"

namespace pelmo::platform {

class InstanceListener final : private Thread {
public:
    // Peers served at once; a further one waits in the socket's queue.
    static constexpr size_t max_peers = 16;

    // Binds the socket at `path` and starts listening; null when the
    // channel cannot be made there.
    static std::unique_ptr<InstanceListener> start(const std::string& path, std::u16string window_class,
        std::u16string application_name, int deadline_ms);
    ~InstanceListener() override;

private:
    struct Peer {
        Descriptor fd;
        int64_t deadline { 0 };
        std::vector<uint8_t> bytes;
        std::shared_ptr<Delivery> delivery;
    };

    InstanceListener(std::string path, ListeningSocket socket, Pipe stop, Pipe wake, int deadline_ms);
    void run() override;
    void accept_peers();
    // False when the peer is done with (answered or dropped).
    bool read_from(Peer& peer);
    bool finish_reading(Peer& peer);
    bool check_delivery(Peer& peer, int64_t now);
    void wake() const;

    const std::string m_path;
    const int m_deadline_ms;
    ListeningSocket m_socket;
    Pipe m_stop;
    Pipe m_wake;
    std::unique_ptr<HandOverDelivery> m_delivery;
    std::list<Peer> m_peers;
};

}
