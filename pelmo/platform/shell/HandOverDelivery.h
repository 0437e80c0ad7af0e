#pragma once
// The running copy's user-interface side of the single-instance channel:
// hand-overs the listener has read wait here until the user-interface
// thread takes them, and are delivered as the platform would: the first
// top-level window of the program's window class that has no parent is
// sent WM_COPYDATA (tag 0, the text as UTF-16 without terminator); failing
// that, a dialog box ("#32770") titled with the application name is
// brought to the front and nothing is handed over.
//
// A hand-over is delivered within its deadline or never: the listener
// cancels it at its deadline unless the user-interface thread took it
// first. Made and destroyed on the user-interface thread (it owns a hidden
// receiver window there); post() and the state of a Delivery are for the
// listener's thread.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "pelmo/platform/window/Messages.h"

namespace pelmo::platform {

struct Delivery {
    enum State { Pending, Taken, Done, Cancelled };
    std::u16string text;
    int64_t deadline_ms { 0 };
    std::atomic<int> state { Pending };
    // Once Done: whether a window took it (or the dialog box came forward).
    std::atomic<bool> found { false };

    // The listener gives up on it unless the user-interface thread has taken
    // it: true when it is cancelled now (or was already).
    bool cancel();
};

class HandOverDelivery {
public:
    // `delivered` runs on the user-interface thread after each round of
    // deliveries (the listener then answers the senders).
    HandOverDelivery(std::u16string window_class, std::u16string application_name,
        std::function<void()> delivered);
    ~HandOverDelivery();
    HandOverDelivery(const HandOverDelivery&) = delete;
    HandOverDelivery& operator=(const HandOverDelivery&) = delete;

    // Any thread: queues the hand-over and wakes the user-interface thread.
    void post(std::shared_ptr<Delivery> delivery);

private:
    static intptr_t receiver_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam);
    void deliver_waiting();
    bool deliver(const std::u16string& text) const;

    const std::u16string m_window_class;
    const std::u16string m_application_name;
    const std::function<void()> m_delivered;
    WindowHandle m_receiver { nullptr };
    std::mutex m_mutex;
    std::deque<std::shared_ptr<Delivery>> m_queue;
};

}
