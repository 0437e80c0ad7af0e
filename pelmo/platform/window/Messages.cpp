/*
 * Keeps one message queue per thread in a process-wide registry keyed by thread number. A thread's
 * queue is made on its first get, peek, wait or quit, and removed when that thread ends. Posters
 * look the queue up, hold it by shared pointer and lock its mutex. They add a message or timer and
 * wake the owner through a flag and condition variable, or through the installed hook. The owner's
 * get loop pumps the hook, then takes matching posted messages, then WM_QUIT, then hook-made
 * messages, then due timers. Otherwise it waits until the nearest matching timer is due.
 */
#include "pelmo/platform/window/Messages.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace pelmo::platform {

namespace {

// A thread that stops reading its queue must not make posters grow it
// without end; the platform refuses posts beyond a limit too.
constexpr size_t max_posted = 100000;

// due is the tick at which the timer next fires; each take moves it to now + period, so a late
// take shifts later firings rather than catching up.
struct TimerEntry {
    WindowHandle window;
    uintptr_t id;
    uint32_t period;
    uint32_t due;
};

struct ThreadQueue {
    std::mutex mutex;
    std::condition_variable condition;
    std::deque<Message> posted;
    std::vector<TimerEntry> timers;
    // quit is a single flag, so a second post_quit_message before the first is taken only replaces
    // the exit code.
    bool quit { false };
    int quit_code { 0 };
    // woken records a wake that came before the owner began waiting, so it is not lost; wait
    // clears it when it returns.
    bool woken { false };
    // Set only by the owning thread under the mutex, but wake_locked calls it from whichever
    // thread posts.
    QueueHook* hook { nullptr };
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<ThreadId, std::shared_ptr<ThreadQueue>> queues;
};

Registry& registry()
{
    // Never destroyed: threads may still post while the process ends.
    static Registry* instance = new Registry;
    return *instance;
}

// Owns the calling thread's queue and unregisters it when the thread ends,
// so later posts to that thread fail instead of piling up.
struct QueueOwner {
    // Shared ownership lets a poster that already found the queue keep using it after the owning
    // thread erases it from the registry.
    std::shared_ptr<ThreadQueue> queue;
    ~QueueOwner()
    {
        if (!queue)
            return;
        Registry& r = registry();
        std::lock_guard guard(r.mutex);
        r.queues.erase(current_thread_id());
    }
};

thread_local QueueOwner t_owner;

ThreadQueue& own_queue()
{
    // Only the calling thread touches t_owner, so this check needs no lock; the registry lock
    // covers just the insertion.
    if (!t_owner.queue) {
        auto queue = std::make_shared<ThreadQueue>();
        Registry& r = registry();
        std::lock_guard guard(r.mutex);
        r.queues[current_thread_id()] = queue;
        t_owner.queue = queue;
    }
    return *t_owner.queue;
}

// Returns a shared copy so the queue stays valid after the registry lock is released; null when
// the thread never made a queue or has ended.
std::shared_ptr<ThreadQueue> find_queue(ThreadId thread)
{
    Registry& r = registry();
    std::lock_guard guard(r.mutex);
    auto found = r.queues.find(thread);
    return found == r.queues.end() ? nullptr : found->second;
}

// Wakes the owner; the caller holds the queue's mutex.
void wake_locked(ThreadQueue& queue)
{
    queue.woken = true;
    queue.condition.notify_one();
    if (queue.hook)
        queue.hook->wake();
}

int32_t ticks_until(uint32_t due, uint32_t now)
{
    // Signed difference, so wrap-around of the tick count is harmless.
    return static_cast<int32_t>(due - now);
}

bool timer_matches(const TimerEntry& timer, const MessageFilter& filter)
{
    Message candidate;
    candidate.window = timer.window;
    candidate.id = WM_TIMER;
    return filter.matches(candidate);
}

// Posted messages first, then the quit message.
bool take_posted(ThreadQueue& queue, Message& message, const MessageFilter& filter, bool remove)
{
    std::lock_guard guard(queue.mutex);
    // The first matching message is taken, not the oldest overall, so a filtered get leaves
    // earlier messages of other windows where they are.
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (!filter.matches(*it))
            continue;
        message = *it;
        if (remove)
            queue.posted.erase(it);
        return true;
    }
    // A quit comes out only when no matching posted message is left; remove clears the flag so it
    // is delivered once.
    if (queue.quit) {
        message = Message {};
        message.id = WM_QUIT;
        message.wparam = static_cast<uintptr_t>(queue.quit_code);
        message.time = tick_count();
        if (remove)
            queue.quit = false;
        return true;
    }
    return false;
}

bool take_timer(ThreadQueue& queue, Message& message, const MessageFilter& filter, bool remove)
{
    std::lock_guard guard(queue.mutex);
    uint32_t now = tick_count();
    TimerEntry* chosen = nullptr;
    // Among timers already due, the earliest due wins: with dues 100 and 90 at now 120,
    // ticks_until(90, 100) is -10, so the 90 timer is chosen.
    for (TimerEntry& timer : queue.timers) {
        if (!timer_matches(timer, filter) || ticks_until(timer.due, now) > 0)
            continue;
        if (!chosen || ticks_until(timer.due, chosen->due) < 0)
            chosen = &timer;
    }
    if (!chosen)
        return false;
    message = Message {};
    message.window = chosen->window;
    message.id = WM_TIMER;
    message.wparam = chosen->id;
    message.time = now;
    // A peek without remove leaves the timer due, so the next get still takes it.
    if (remove)
        chosen->due = now + chosen->period;
    return true;
}

bool take(ThreadQueue& queue, Message& message, const MessageFilter& filter, bool remove)
{
    if (take_posted(queue, message, filter, remove))
        return true;
    // The hook runs on this thread and without the queue's lock: making a
    // paint message reads the window table.
    if (queue.hook && queue.hook->synthesize(message, filter, remove))
        return true;
    return take_timer(queue, message, filter, remove);
}

// Milliseconds until the nearest timer the filter accepts; -1 for none.
int next_timeout(ThreadQueue& queue, const MessageFilter& filter)
{
    std::lock_guard guard(queue.mutex);
    uint32_t now = tick_count();
    int nearest = -1;
    for (const TimerEntry& timer : queue.timers) {
        if (!timer_matches(timer, filter))
            continue;
        // An overdue timer counts as 0 and the wait returns at once: at now 1000, due 1005 gives 5
        // and due 990 gives 0.
        int delay = std::max<int32_t>(0, ticks_until(timer.due, now));
        if (nearest < 0 || delay < nearest)
            nearest = delay;
    }
    return nearest;
}

void wait(ThreadQueue& queue, int timeout_ms)
{
    // The hook's wait ends on its own input or its wake(); woken is cleared afterwards, since that
    // wake was served through the hook and not the condition.
    if (queue.hook && queue.hook->owns_wait()) {
        queue.hook->wait(timeout_ms);
        std::lock_guard guard(queue.mutex);
        queue.woken = false;
        return;
    }
    std::unique_lock guard(queue.mutex);
    auto woken = [&queue] { return queue.woken; };
    // The predicate checks woken, so a wake that came before this wait returns at once and
    // spurious wake-ups are ignored.
    if (timeout_ms < 0)
        queue.condition.wait(guard, woken);
    else
        queue.condition.wait_for(guard, std::chrono::milliseconds(timeout_ms), woken);
    queue.woken = false;
}

void pump(ThreadQueue& queue)
{
    if (queue.hook)
        queue.hook->pump();
}

}

bool MessageFilter::matches(const Message& message) const
{
    // WM_QUIT passes every filter, so a loop filtering for one window still sees the quit.
    if (message.id == WM_QUIT)
        return true;
    if (window && message.window != window)
        return false;
    // first and last both 0 mean any number; otherwise the range is inclusive, so first 0 with
    // last 5 accepts 0 through 5.
    if ((first || last) && (message.id < first || message.id > last))
        return false;
    return true;
}

ThreadId current_thread_id()
{
    static std::atomic<ThreadId> next { 1 };
    // Numbers are never reused, so a post to a thread that has ended cannot
    // reach a newer thread by accident.
    thread_local ThreadId id = next.fetch_add(1);
    return id;
}

uint32_t tick_count()
{
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    // Steady-clock milliseconds truncated to 32 bits, wrapping about every 49.7 days.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

bool post_to_thread(ThreadId thread, const Message& message, bool front)
{
    auto queue = find_queue(thread);
    if (!queue)
        return false;
    std::lock_guard guard(queue->mutex);
    // At the limit the new post fails; nothing already queued is dropped.
    if (queue->posted.size() >= max_posted)
        return false;
    Message copy = message;
    // The post time replaces any time the caller put in the record.
    copy.time = tick_count();
    if (front)
        queue->posted.push_front(copy);
    else
        queue->posted.push_back(copy);
    wake_locked(*queue);
    return true;
}

bool post_thread_message(ThreadId thread, uint32_t id, uintptr_t wparam, intptr_t lparam)
{
    Message message;
    message.id = id;
    message.wparam = wparam;
    message.lparam = lparam;
    return post_to_thread(thread, message);
}

void wake_thread(ThreadId thread)
{
    auto queue = find_queue(thread);
    if (!queue)
        return;
    std::lock_guard guard(queue->mutex);
    wake_locked(*queue);
}

bool get_message(Message& message, const MessageFilter& filter)
{
    ThreadQueue& queue = own_queue();
    for (;;) {
        // Each round pumps first, so input waiting in the hook becomes posted messages before the
        // queue is read.
        pump(queue);
        if (take(queue, message, filter, true))
            return message.id != WM_QUIT;
        // With no matching timer next_timeout gives -1, and the wait has no limit until a post or
        // wake.
        wait(queue, next_timeout(queue, filter));
    }
}

bool get_message(Message& message) { return get_message(message, MessageFilter {}); }

bool peek_message(Message& message, const MessageFilter& filter, bool remove)
{
    ThreadQueue& queue = own_queue();
    pump(queue);
    return take(queue, message, filter, remove);
}

void wait_message(int timeout_ms)
{
    ThreadQueue& queue = own_queue();
    pump(queue);
    wait(queue, timeout_ms);
}

bool peek_message(Message& message, bool remove) { return peek_message(message, MessageFilter {}, remove); }

void post_quit_message(int exit_code)
{
    ThreadQueue& queue = own_queue();
    std::lock_guard guard(queue.mutex);
    queue.quit = true;
    queue.quit_code = exit_code;
    wake_locked(queue);
}

void ensure_message_queue() { own_queue(); }

bool queue_set_timer(ThreadId thread, WindowHandle window, uintptr_t id, uint32_t period_ms)
{
    auto queue = find_queue(thread);
    if (!queue)
        return false;
    std::lock_guard guard(queue->mutex);
    // Restarting an existing timer measures the new period from now.
    uint32_t due = tick_count() + period_ms;
    for (TimerEntry& timer : queue->timers) {
        if (timer.window == window && timer.id == id) {
            timer.period = period_ms;
            timer.due = due;
            // The wake makes a waiting owner recompute its timeout for the new due tick.
            wake_locked(*queue);
            return true;
        }
    }
    queue->timers.push_back({ window, id, period_ms, due });
    wake_locked(*queue);
    return true;
}

bool queue_kill_timer(ThreadId thread, WindowHandle window, uintptr_t id)
{
    auto queue = find_queue(thread);
    if (!queue)
        return false;
    std::lock_guard guard(queue->mutex);
    // A window and id pair occurs at most once, because queue_set_timer replaces a matching entry
    // instead of adding another.
    for (auto it = queue->timers.begin(); it != queue->timers.end(); ++it) {
        if (it->window == window && it->id == id) {
            queue->timers.erase(it);
            return true;
        }
    }
    return false;
}

void queue_forget_window(ThreadId thread, WindowHandle window)
{
    auto queue = find_queue(thread);
    if (!queue)
        return;
    std::lock_guard guard(queue->mutex);
    std::erase_if(queue->posted, [window](const Message& m) { return m.window == window; });
    std::erase_if(queue->timers, [window](const TimerEntry& t) { return t.window == window; });
}

void set_queue_hook(QueueHook* hook)
{
    ThreadQueue& queue = own_queue();
    std::lock_guard guard(queue.mutex);
    // From the next wait on, a hook that owns the wait does the waiting; null returns the queue to
    // its own condition wait.
    queue.hook = hook;
}

}
