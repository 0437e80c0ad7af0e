#pragma once
// One running copy of the program. Three files in the private per-user
// folder stand for the platform's named mutex and window search:
//   NAME.lock  the start lock: a start holds it while it finds out whether
//              another copy runs, the running copy until its form exists;
//   NAME.run   the life lock: the running copy holds it until it ends, so
//              no later start ever takes its place while it lives;
//   NAME.sock  the channel: the running copy listens there, a later start
//              hands its command line over through it and ends.
// Only peers of the same user are heard, and only a bounded amount of text.
//
// Every exchange has one overall deadline (5 s; TONARO_INSTANCE_DEADLINE_MS
// sets another, tests lower it). The running copy serves all its peers at
// once, so a slow one delays nobody else, and it never waits for a peer when
// it ends. A start that finds a running copy which does not take its
// command line in time ends without running (not_handed_over), rather than
// run as a second copy; a hand-over given up on is never acted on late.
//
// The running copy delivers a hand-over on its user-interface thread as the
// platform would: the first top-level window of the program's window class
// that has no parent is sent WM_COPYDATA (tag 0, the text as UTF-16 without
// terminator); failing that, a dialog box ("#32770") titled with the
// application name is brought to the front and nothing is handed over.

#include <memory>
#include <string>
#include <string_view>

namespace pelmo::platform {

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
        Unavailable, // no lock file can be made: run as the only copy
    };
    // Takes the start lock, waiting while another copy starts (at most four
    // deadlines).
    Lock acquire();
    // Releases the start lock (the life lock stays until the end).
    void release();
    bool is_held() const;

    enum class Start {
        Running, // this is the running copy now, listening for later starts
        HandedOver, // a running copy took the text (or showed its dialog box)
        NotHandedOver, // a running copy lives but did not take the text: end
    };
    // Becomes the running copy when no other runs; else hands `text` over,
    // retrying for up to three deadlines. Call on the user-interface thread:
    // hand-overs are delivered to windows of `window_class` or dialog boxes
    // titled `application_name`.
    Start start(std::u16string_view text, std::u16string_view window_class,
        std::u16string_view application_name);

    enum class HandOver {
        Delivered, // answered: a window took it, or the dialog box came forward
        NoWindow, // answered: the running copy has no window to take it yet
        NoAnswer, // connected, but no answer within the deadline
        NoListener, // nobody listens on the channel
        TooLong, // more than max_bytes: never sent
    };
    // One attempt at handing the text to whoever listens on the channel.
    HandOver hand_over(std::u16string_view text);

    // Stops listening and removes the channel (only while it is still this
    // copy's). Never waits for a peer.
    void stop_listening();

    // The most a hand-over may carry, in bytes of UTF-16.
    static constexpr size_t max_bytes = 64 * 1024;
    // The overall deadline of one exchange, in milliseconds.
    static int deadline_ms();
    // The host path of the channel's socket.
    static std::string socket_path(std::u16string_view name);

    struct Listener;

private:
    bool take_life_lock();
    bool listen(std::u16string_view window_class, std::u16string_view application_name);

    std::u16string m_name;
    int m_lock_fd { -1 };
    int m_life_fd { -1 };
    std::unique_ptr<Listener> m_listener;
};

}
