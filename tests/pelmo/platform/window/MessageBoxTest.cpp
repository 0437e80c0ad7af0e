/*
 * Checks that message_box runs its own modal loop and cleans up after it. A 30 ms timer on the
 * owner keeps firing inside that loop. On its first tick, owner_proc records in g_watch whether
 * the owner is disabled and the box is active, then injects Enter to answer the box. The tests
 * also check that an Escape press injected before the call answers the box, and that a quit
 * message posted beforehand ends it while staying queued for the next get_message.
 */
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/MessageBox.h"

using namespace window_test;

namespace {

// What the owner's timer saw while the box was open, read by the test once message_box has
// returned.
struct BoxWatch {
    bool owner_disabled_meanwhile { false };
    bool box_seen { false };
    int timer_ticks { 0 };
    WindowHandle owner { nullptr };
};
BoxWatch g_watch;

// The owner's timer keeps running inside the box's own loop; on its first
// tick it looks at the box and then answers it with Enter.
intptr_t owner_proc(WindowHandle window, uint32_t id, uintptr_t wparam, intptr_t lparam)
{
    if (id == WM_TIMER) {
        // Only the first tick acts, so no second Enter is injected; later ticks that arrive before
        // the box closes are only counted.
        if (++g_watch.timer_ticks == 1) {
            g_watch.owner_disabled_meanwhile = !is_window_enabled(window);
            WindowHandle box = find_window(dialog_class_name, u"Caption");
            // Both conditions are needed: a dialog with this caption exists, and it holds the
            // activation.
            g_watch.box_seen = box != nullptr && get_active_window() == box;
            inject_key(VK_RETURN, true);
            inject_key(VK_RETURN, false);
        }
    }
    return default_window_proc(window, id, wparam, lparam);
}

}

TEST(MessageBox, EnterAnswersItAndItsLoopKeepsDispatching)
{
    register_class({ u"BoxOwner", 0, owner_proc });
    WindowHandle owner
        = create_window(u"BoxOwner", u"owner", WS_POPUP | WS_VISIBLE, 0, 52, 480, 536, nullptr);
    // Timer id 5 every 30 ms is the only thing that answers the box here, so without it
    // message_box has nothing to end it.
    set_timer(owner, 5, 30);
    EXPECT_EQ(message_box(owner, u"Something to say\nover two lines", u"Caption", MB_OK), int(IDOK));
    kill_timer(owner, 5);
    EXPECT_GE(g_watch.timer_ticks, 1);
    EXPECT_TRUE(g_watch.owner_disabled_meanwhile);
    EXPECT_TRUE(g_watch.box_seen);
    EXPECT_TRUE(is_window_enabled(owner));
    EXPECT_EQ(find_window(dialog_class_name), nullptr) << "the box is gone";
    EXPECT_EQ(get_active_window(), owner);
    destroy_window(owner);
}

TEST(MessageBox, EscapeAnswersItToo)
{
    // The press is injected before the box exists, so the box's loop must take a key that was
    // already pending.
    inject_key(VK_ESCAPE, true);
    EXPECT_EQ(message_box(nullptr, u"text", u"caption", MB_OK | MB_ICONEXCLAMATION), int(IDOK));
}

TEST(MessageBox, TheQuitMessageEndsItAndIsKeptForTheOuterLoop)
{
    // Exit code 4 must outlive the box: message_box still returns IDOK, and the next get_message
    // returns false with wparam 4.
    post_quit_message(4);
    EXPECT_EQ(message_box(nullptr, u"text", u"caption", MB_OK), int(IDOK));
    Message m;
    EXPECT_FALSE(get_message(m));
    EXPECT_EQ(m.wparam, 4u);
}
