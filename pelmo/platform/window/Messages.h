#pragma once
// The program's one message model: every thread that asks for messages has
// a queue; window messages, thread messages, timers and input all arrive as
// Message records through it. Any thread may post; only the owning thread
// gets. The user-interface thread's wait also wakes for screen input and
// due timers.

#include <cstdint>

namespace pelmo::platform {

using WindowHandle = struct WindowRecord*;
using ThreadId = uint64_t;

struct Message {
    WindowHandle window { nullptr }; // null for thread messages
    uint32_t id { 0 };
    uintptr_t wparam { 0 };
    intptr_t lparam { 0 };
    uint32_t time { 0 }; // tick count when posted
};

// Message numbers of the platform (the values the program relies on).
enum : uint32_t {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_ENABLE = 0x000A,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_SHOWWINDOW = 0x0018,
    WM_COPYDATA = 0x004A,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_COMMAND = 0x0111,
    WM_TIMER = 0x0113,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    // wparam: the notches turned away from the user (a signed number);
    // lparam: the client point under the pointer.
    WM_MOUSEWHEEL = 0x020A,
    WM_CAPTURECHANGED = 0x0215,
    // Wave-out notifications, posted to the thread that opened the device.
    MM_WOM_OPEN = 0x03BB,
    MM_WOM_CLOSE = 0x03BC,
    MM_WOM_DONE = 0x03BD,
    WM_USER = 0x0400,
    WM_APP = 0x8000,
};

ThreadId current_thread_id();
// Current tick count in milliseconds (monotonic, wraps at 2^32).
uint32_t tick_count();

// Posts to a thread's queue (created on first use). False when the thread
// has never had a queue and cannot be reached.
bool post_thread_message(ThreadId thread, uint32_t id, uintptr_t wparam, intptr_t lparam);
// Blocks until a message arrives for the calling thread. False for WM_QUIT.
bool get_message(Message& message);
// Looks at the next message without waiting; removes it when `remove`.
bool peek_message(Message& message, bool remove);
// Posts WM_QUIT (wparam = exit code) to the calling thread.
void post_quit_message(int exit_code);
// Makes sure the calling thread has a queue (so posts to it are kept).
void ensure_message_queue();

// ---- Filters, wake-ups and the window layer's hooks ----

// What a get or peek may take: messages of one window (null: any) whose
// number lies in [first, last] (both 0: any number). WM_QUIT is always taken.
struct MessageFilter {
    WindowHandle window { nullptr };
    uint32_t first { 0 };
    uint32_t last { 0 };
    bool matches(const Message& message) const;
};

bool get_message(Message& message, const MessageFilter& filter);
bool peek_message(Message& message, const MessageFilter& filter, bool remove);

// Posts a complete record to a thread's queue (the window layer fills in the
// window). `front` puts it before everything waiting (translated characters).
bool post_to_thread(ThreadId thread, const Message& message, bool front = false);
// Pumps input, then waits up to timeout_ms (-1: no limit) for a post, a
// wake-up or input, without taking anything from the queue. May return early.
void wait_message(int timeout_ms);
// Ends a wait of the thread's get_message without posting anything, so the
// thread looks at its queue and its hook again.
void wake_thread(ThreadId thread);

// Periodic window timers live in the queue of the window's thread; a due
// timer is handed out as WM_TIMER (wparam = id) when nothing is posted.
// Setting an existing id restarts it with the new period.
bool queue_set_timer(ThreadId thread, WindowHandle window, uintptr_t id, uint32_t period_ms);
bool queue_kill_timer(ThreadId thread, WindowHandle window, uintptr_t id);
// Drops every message and timer of a window that is going away.
void queue_forget_window(ThreadId thread, WindowHandle window);

// Installed by the window layer on the user-interface thread: the queue's
// wait then also ends for screen input, and paint messages are made on demand.
class QueueHook {
public:
    virtual ~QueueHook() = default;
    // On the owning thread before each look at the queue: moves waiting
    // input into the queue (as posted messages).
    virtual void pump() = 0;
    // When nothing posted matches: a message made on demand (WM_PAINT).
    virtual bool synthesize(Message& message, const MessageFilter& filter, bool remove) = 0;
    // True when the hook does the waiting itself (wait/wake below); false
    // when the queue's own wait suffices (no outside input source to watch).
    virtual bool owns_wait() const = 0;
    // Blocks up to timeout_ms (-1: no limit) until input arrives or wake()
    // is called; a wake() that came before the wait ends it at once.
    virtual void wait(int timeout_ms) = 0;
    // Any thread.
    virtual void wake() = 0;
};
// Installs (or with null removes) the hook of the calling thread's queue.
void set_queue_hook(QueueHook* hook);

}
