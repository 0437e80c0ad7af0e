#pragma once
// One running copy of the program. A lock file stands for the platform's
// named mutex: a later start waits on it while an earlier one starts up.
// The running copy listens on a Unix socket in the private per-user folder;
// a later start hands its command line over through it and ends. Only
// peers of the same user are heard, and only a bounded amount of text.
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
    // `name` names the lock and the channel ("PelmoClass_" + application name).
    explicit SingleInstance(std::u16string_view name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Waits, without time-out, until no other start holds the lock, then
    // holds it. False when the lock file cannot be made.
    bool acquire();
    void release();
    bool is_held() const;

    // Hands the text to the running copy; true when it found its window.
    // False when no copy runs (a socket left by a crashed copy included).
    bool hand_over(std::u16string_view text);

    // Becomes the running copy (call with the lock held, on the
    // user-interface thread): hand-overs are delivered to windows of
    // `window_class` or dialog boxes titled `application_name`.
    bool listen(std::u16string_view window_class, std::u16string_view application_name);
    void stop_listening();

    // The most a hand-over may carry, in bytes.
    static constexpr size_t max_bytes = 64 * 1024;

    struct Listener;

private:
    std::u16string m_name;
    int m_lock_fd { -1 };
    std::unique_ptr<Listener> m_listener;
};

}
