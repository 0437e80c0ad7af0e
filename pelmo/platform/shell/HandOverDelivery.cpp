/*
 * Carries hand-overs read on the listener's thread to the user-interface thread and delivers them
 * there. post() appends to a mutex-guarded queue and posts a private message to a hidden receiver
 * window. That window's procedure finds this object through the window data and drains the whole
 * queue. The atomic state of each Delivery settles the race between the user-interface thread
 * taking it (Pending to Taken) and the listener cancelling it (Pending to Cancelled), so only one
 * side acts on it. After each round the delivered callback runs so that the listener can look at
 * the states.
 */
#include "pelmo/platform/shell/HandOverDelivery.h"

#include "pelmo/platform/shell/InstanceSocket.h"
#include "pelmo/platform/window/MessageBox.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/Log.h"

namespace pelmo::platform {

namespace {

constexpr uint32_t WM_INSTANCE_HANDOVER = WM_APP + 0x51;
constexpr std::u16string_view receiver_class = u"PelmoInstanceReceiver";

}

bool Delivery::cancel()
{
    // When the exchange fails it writes the current state into pending. A repeated cancel still
    // reports true through the Cancelled test; Taken or Done report false.
    int pending = Pending;
    // Taken means the user-interface thread delivers right now: its answer
    // follows at once.
    return state.compare_exchange_strong(pending, Cancelled) || state == Cancelled;
}

HandOverDelivery::HandOverDelivery(std::u16string window_class, std::u16string application_name,
    std::function<void()> delivered)
    : m_window_class(std::move(window_class))
    , m_application_name(std::move(application_name))
    , m_delivered(std::move(delivered))
{
    register_class({ std::u16string(receiver_class), 0, receiver_proc });
    m_receiver = create_window(receiver_class, u"", WS_POPUP, 0, 0, 0, 0, nullptr);
    // The pointer lets receiver_proc reach this object; the destructor clears it first, so the
    // procedure then finds null and does nothing.
    set_window_data(m_receiver, this);
}

HandOverDelivery::~HandOverDelivery()
{
    if (is_window(m_receiver)) {
        set_window_data(m_receiver, nullptr);
        destroy_window(m_receiver);
    }
}

void HandOverDelivery::post(std::shared_ptr<Delivery> delivery)
{
    {
        std::lock_guard guard(m_mutex);
        // The message only says "look": one message may drain several deliveries, and a later
        // message may find the queue empty.
        m_queue.push_back(std::move(delivery));
    }
    post_message(m_receiver, WM_INSTANCE_HANDOVER, 0, 0);
}

intptr_t HandOverDelivery::receiver_proc(WindowHandle window, uint32_t message, uintptr_t wparam,
    intptr_t lparam)
{
    if (message != WM_INSTANCE_HANDOVER)
        return default_window_proc(window, message, wparam, lparam);
    if (auto* delivery = static_cast<HandOverDelivery*>(get_window_data(window)))
        delivery->deliver_waiting();
    return 0;
}

void HandOverDelivery::deliver_waiting()
{
    std::deque<std::shared_ptr<Delivery>> taken;
    {
        std::lock_guard guard(m_mutex);
        // The swap empties the queue under the lock, so the window search and the sends below run
        // without holding it and never block post().
        taken.swap(m_queue);
    }
    for (auto& delivery : taken) {
        int pending = Delivery::Pending;
        // Too late, or cancelled meanwhile: the sender has given up.
        if (steady_ms() >= delivery->deadline_ms
            || !delivery->state.compare_exchange_strong(pending, Delivery::Taken))
            continue;
        delivery->found = deliver(delivery->text);
        // found is stored before Done, so a listener that sees Done reads the final result.
        delivery->state = Delivery::Done;
    }
    // Runs even when every delivery of the round was skipped, so the listener still re-checks its
    // peers.
    if (m_delivered)
        m_delivered();
}

// The window search of the running copy.
bool HandOverDelivery::deliver(const std::u16string& text) const
{
    // The first parentless window that matches either rule ends the search. A dialog box wins over
    // a window of the program's class only when it comes earlier in the list.
    for (WindowHandle window : top_level_windows()) {
        if (get_parent(window))
            continue;
        std::u16string class_name = get_class_name(window);
        if (class_name == m_window_class) {
            log() << u"Application::EnumProc window found hwnd=" << (unsigned long)(uintptr_t)window
                  << u" 1\n";
            CopyData data;
            data.tag = 0;
            // The size is in bytes: five code units give 10. No terminator is counted.
            data.size = uint32_t(text.size() * 2);
            data.data = text.data();
            send_message(window, WM_COPYDATA, 0, reinterpret_cast<intptr_t>(&data));
            log() << u"Application::EnumProc window found 2\n";
            raise_screen();
            return true;
        }
        if (class_name == dialog_class_name && get_window_text(window) == m_application_name) {
            log() << u"Application::EnumProc window found 2\n";
            set_foreground_window(window);
            raise_screen();
            return true;
        }
    }
    return false;
}

}
