#pragma once
// One running copy of the program: the start policy. Three files in the
// instance folder (InstanceFolder.h) stand for the platform's named mutex
// and window search:
//   NAME.lock  the start lock: a start holds it while it finds out whether
//              another copy runs, the running copy until its form exists;
//   NAME.run   the life lock: the running copy holds it until it ends, so
//              no later start ever takes its place while it lives;
//   NAME.sock  the channel: the running copy listens there (InstanceListener),
//              a later start hands its command line over through it
//              (send_hand_over) and ends.
// Only peers of the same user are heard, and only a bounded amount of text.
//
// Every exchange has one overall deadline (5 s; TONARO_INSTANCE_DEADLINE_MS
// sets another, tests lower it), and so has a later start's whole attempt
// to hand over. A start that finds a running copy which does not take its
// command line in time ends without running (NotHandedOver), rather than
// run as a second copy; a hand-over given up on is never acted on late.
// Without a channel (the folder holds only the locks, or the socket cannot
// be made) the life lock still keeps a second copy out.
//
// User-interface thread only (the running copy delivers hand-overs there).

#include <memory>
#include <string>
#include <string_view>

#include "pelmo/platform/shell/InstanceFolder.h"
#include "pelmo/platform/shell/InstanceSocket.h"
#include "pelmo/system/Descriptor.h"

namespace pelmo::platform {

class InstanceListener;

class SingleInstance {
public:
    // `name` names the locks and the channel ("PelmoClass_" + application name).
    explicit SingleInstance(std::u16string_view name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    enum class Lock {
        Held,
        TimedOut, // another start held it past the wait; go on without it
        Unavailable, // no lock file can be made: nothing keeps a second copy out
    };
    // Takes the start lock, waiting while another copy starts (at most four
    // deadlines).
    Lock acquire();
    // Releases the start lock (the life lock stays until the end).
    void release();
    bool is_held() const;

    enum class Start {
        Running, // this is the running copy now (listening when has_channel())
        HandedOver, // a running copy took the text (or showed its dialog box)
        NotHandedOver, // a running copy lives but did not take the text: end
    };
    // Becomes the running copy when no other runs; else hands `text` over,
    // trying again until one deadline has passed. Hand-overs are delivered
    // to windows of `window_class` or dialog boxes titled `application_name`.
    Start start(std::u16string_view text, std::u16string_view window_class,
        std::u16string_view application_name);
    // Whether later starts can hand their command line to this copy.
    bool has_channel() const { return m_listener != nullptr; }
    // The folder's kind (a lock-only folder has no channel).
    InstanceFolder::Kind folder_kind() const { return m_folder.kind; }

    using HandOver = HandOverResult;
    // One attempt at handing the text to whoever listens on the channel,
    // within one deadline.
    HandOver hand_over(std::u16string_view text);

    // Stops listening and removes the channel (only while it is still this
    // copy's). Never waits for a peer.
    void stop_listening();

    // The most a hand-over may carry, in bytes of UTF-16.
    static constexpr size_t max_bytes = 64 * 1024;
    // The overall deadline of one exchange, in milliseconds.
    static int deadline_ms();

private:
    bool take_life_lock();

    std::u16string m_name;
    InstanceFolder m_folder;
    Descriptor m_lock;
    Descriptor m_life;
    std::unique_ptr<InstanceListener> m_listener;
};

}
