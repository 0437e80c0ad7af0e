/*
 * Carries out the start policy with exclusive flocks on lock files in the instance folder and with
 * the channel socket. acquire may wait up to four deadlines for the start lock; start then tries
 * the life lock once without waiting. Taking it makes this the running copy, listening when the
 * folder has a channel; otherwise start hands the text over, pausing and trying again until one
 * deadline has passed. Each lock lasts exactly as long as its descriptor stays open.
 */
#include "pelmo/platform/shell/SingleInstance.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>

#include "pelmo/platform/shell/HandOverCodec.h"
#include "pelmo/platform/shell/InstanceListener.h"
#include "pelmo/system/Log.h"

namespace pelmo::platform {

// The size limit of the public class must equal the one the codec carries.
static_assert(SingleInstance::max_bytes == HandOverLayout::max_text_bytes);

namespace {

void sleep_ms(int64_t ms)
{
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// An flock on a file of the instance folder; none when not taken within
// the wait (`timed_out` then says whether another holder kept it).
Descriptor lock_file(const std::string& path, int64_t wait_ms, bool& timed_out)
{
    timed_out = false;
    if (path.empty())
        return {};
    // O_NOFOLLOW makes the open fail when the path is a symbolic link; a new file is readable only
    // by this user.
    Descriptor fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd)
        return {};
    const int64_t deadline = steady_ms() + wait_ms;
    // Pauses of 5, 10, 20, 40, then 50 ms between tries, each cut to the time left. With a wait of
    // 0 the first busy try is already past the deadline, so it ends at once with timed_out set.
    for (int64_t pause = 5;; pause = std::min<int64_t>(pause * 2, 50)) {
        if (flock(fd.get(), LOCK_EX | LOCK_NB) == 0)
            return fd;
        // Any other failure gives no lock with timed_out false, which callers report as
        // Unavailable.
        if (errno != EWOULDBLOCK && errno != EINTR)
            return {};
        if (steady_ms() >= deadline) {
            timed_out = true;
            return {};
        }
        sleep_ms(std::min(pause, deadline - steady_ms()));
    }
}

}

SingleInstance::SingleInstance(std::u16string_view name)
    : m_name(name)
    , m_folder(find_instance_folder())
{
}

SingleInstance::~SingleInstance()
{
    // The channel is closed while the life lock is still held; the start lock goes last.
    stop_listening();
    m_life.reset();
    release();
}

int SingleInstance::deadline_ms()
{
    // Read once per process. A missing, unparsable or non-positive value gives 5000; others are
    // clamped, so 50 becomes 100 and 90000 becomes 60000.
    static const int value = [] {
        const char* text = std::getenv("TONARO_INSTANCE_DEADLINE_MS");
        int ms = text ? std::atoi(text) : 0;
        return ms > 0 ? std::clamp(ms, 100, 60000) : 5000;
    }();
    return value;
}

SingleInstance::Lock SingleInstance::acquire()
{
    if (m_lock)
        return Lock::Held;
    bool timed_out = false;
    // With the default deadline this waits up to 20000 ms.
    m_lock = lock_file(m_folder.file(m_name, ".lock"), int64_t(4) * deadline_ms(), timed_out);
    if (m_lock)
        return Lock::Held;
    if (timed_out)
        log() << u"SingleInstance: another start kept the start lock; going on without it\n";
    return timed_out ? Lock::TimedOut : Lock::Unavailable;
}

void SingleInstance::release() { m_lock.reset(); }

bool SingleInstance::is_held() const { return m_lock.is_open(); }

bool SingleInstance::take_life_lock()
{
    if (!m_life) {
        bool timed_out = false;
        // A single try: the running copy keeps it and never waits for it. Once held, later calls
        // return true without trying again.
        m_life = lock_file(m_folder.file(m_name, ".run"), 0, timed_out);
    }
    return m_life.is_open();
}

SingleInstance::HandOver SingleInstance::hand_over(std::u16string_view text)
{
    // A lock-only folder has no socket, so no connection is attempted.
    if (m_folder.kind != InstanceFolder::Kind::Channel)
        return HandOver::NoListener;
    return send_hand_over(m_folder.file(m_name, ".sock"), text, steady_ms() + deadline_ms());
}

SingleInstance::Start SingleInstance::start(std::u16string_view text, std::u16string_view window_class,
    std::u16string_view application_name)
{
    // One deadline for the whole attempt: a copy that does not answer in
    // that time will not answer at all.
    const int64_t give_up = steady_ms() + deadline_ms();
    for (;;) {
        if (take_life_lock()) {
            if (m_folder.kind == InstanceFolder::Kind::Channel)
                m_listener = InstanceListener::start(m_folder.file(m_name, ".sock"),
                    std::u16string(window_class), std::u16string(application_name), deadline_ms());
            if (!m_listener)
                log() << u"SingleInstance: running without a channel for later starts\n";
            return Start::Running;
        }
        HandOver result = m_folder.kind == InstanceFolder::Kind::Channel
            ? send_hand_over(m_folder.file(m_name, ".sock"), text, give_up)
            : HandOver::NoListener;
        if (result == HandOver::Delivered)
            return Start::HandedOver;
        // A text too long will not shrink, and a lock-only folder has nobody to ask, so neither is
        // tried again; no answer, no window or no listener is retried while time is left.
        if (result == HandOver::TooLong || m_folder.kind != InstanceFolder::Kind::Channel
            || steady_ms() >= give_up) {
            log() << u"SingleInstance: the running copy did not take the command line (" << int(result)
                  << u")\n";
            return Start::NotHandedOver;
        }
        // The running copy is starting or ending: try again shortly.
        sleep_ms(std::min<int64_t>(std::min(100, deadline_ms() / 10), give_up - steady_ms()));
    }
}

void SingleInstance::stop_listening() { m_listener.reset(); }

}
