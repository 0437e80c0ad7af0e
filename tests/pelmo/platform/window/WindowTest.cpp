/*
 * Tests the core window system through its public calls: classes, creating and destroying windows,
 * stale handles, activation and stacking, moves and repaints, screen composition, update regions,
 * queue order, timers, posts and text from other threads, focus and capture, finding windows, and
 * the clipboard. order_proc appends each WM_CREATE and WM_DESTROY it receives to g_order so a test
 * can check the order in which windows were told. Most tests build windows with make_window, each
 * around a Recorder, and dispatch queued work with run_pending.
 */
#include <gtest/gtest.h>

#include <thread>

#include "WindowTestSupport.h"
#include "pelmo/platform/window/Clipboard.h"

using namespace window_test;

namespace {

// Cleared at the start of the test that reads it, because order_proc appends for every window of
// its class.
std::vector<std::pair<WindowHandle, uint32_t>> g_order;

intptr_t order_proc(WindowHandle window, uint32_t id, uintptr_t wparam, intptr_t lparam)
{
    if (id == WM_CREATE || id == WM_DESTROY)
        g_order.push_back({ window, id });
    return default_window_proc(window, id, wparam, lparam);
}

}

TEST(Window, RegisteringAClassTwiceHasNoEffect)
{
    ASSERT_TRUE(register_class({ u"Twice", 0, order_proc }));
    // The second registration fails and keeps the first procedure, which get_window_proc then
    // reports.
    EXPECT_FALSE(register_class({ u"Twice", 0, recording_proc }));
    WindowHandle w = create_window(u"Twice", u"t", WS_POPUP, 0, 0, 10, 10, nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(get_window_proc(w), &order_proc);
    destroy_window(w);
}

TEST(Window, CreateAndDestroyTellTheWindowsParentFirst)
{
    g_order.clear();
    register_class({ u"Order", 0, order_proc });
    // An unknown class gives a null handle.
    EXPECT_EQ(create_window(u"NoSuchClass", u"", WS_POPUP, 0, 0, 1, 1, nullptr), nullptr);
    WindowHandle parent = create_window(u"Order", u"parent", WS_POPUP, 0, 0, 100, 100, nullptr);
    WindowHandle child = create_window(u"Order", u"child", WS_CHILD, 0, 0, 10, 10, parent);
    ASSERT_TRUE(is_window(parent));
    ASSERT_TRUE(is_window(child));
    EXPECT_EQ(get_parent(child), parent);
    EXPECT_EQ(get_class_name(child), u"Order");
    EXPECT_EQ(get_window_text(parent), u"parent");

    // A posted message of a window that goes away is dropped with it.
    ASSERT_TRUE(post_message(child, WM_USER, 0, 0));
    destroy_window(parent);
    EXPECT_FALSE(is_window(parent));
    EXPECT_FALSE(is_window(child));
    // Once the window is destroyed, posting to its handle fails, and the message queued for it
    // before is gone too.
    EXPECT_FALSE(post_message(child, WM_USER, 0, 0));
    Message m;
    EXPECT_FALSE(peek_message(m, MessageFilter { child, 0, 0 }, true));

    // Both messages go to the parent first: created parent then child, destroyed parent then
    // child.
    std::vector<std::pair<WindowHandle, uint32_t>> expected
        = { { parent, WM_CREATE }, { child, WM_CREATE }, { parent, WM_DESTROY }, { child, WM_DESTROY } };
    EXPECT_EQ(g_order, expected);
}

TEST(Window, AStaleHandleNeverReachesANewerWindow)
{
    Recorder r;
    WindowHandle old = make_window(r, { 0, 0, 10, 10 }, WS_POPUP);
    destroy_window(old);
    // Twenty create and destroy cycles, none of which may give back the destroyed handle's value.
    for (int i = 0; i < 20; ++i) {
        WindowHandle fresh = make_window(r, { 0, 0, 10, 10 }, WS_POPUP);
        EXPECT_NE(fresh, old);
        destroy_window(fresh);
    }
}

TEST(Window, ShowingActivatesAndHidingActivatesTheOwner)
{
    Recorder ra, rb;
    WindowHandle a = make_window(ra, { 0, 52, 480, 588 });
    EXPECT_EQ(get_active_window(), a);
    EXPECT_EQ(get_focus(), a);
    WindowHandle b = make_window(rb, { 40, 100, 440, 300 }, WS_POPUP | WS_VISIBLE, a);
    EXPECT_EQ(get_active_window(), b);
    EXPECT_EQ(top_level_windows().front(), b);
    ASSERT_NE(ra.last(WM_ACTIVATE), nullptr);
    // a is deactivated with WA_INACTIVE in the low word and loses the focus once.
    EXPECT_EQ(low_word(ra.last(WM_ACTIVATE)->wparam), int(WA_INACTIVE));
    EXPECT_EQ(ra.count(WM_KILLFOCUS), 1);

    show_window(b, SW_HIDE);
    EXPECT_FALSE(is_window_visible(b));
    EXPECT_EQ(get_active_window(), a);
    EXPECT_EQ(get_focus(), a);
    destroy_window(a);
    EXPECT_FALSE(is_window(b)) << "owned popups go with their owner";
    // With both windows gone, no window is active.
    EXPECT_EQ(get_active_window(), nullptr);
}

TEST(Window, BringingAnOwnerForwardKeepsItsPopupsAboveIt)
{
    Recorder ra, rb, rc;
    WindowHandle a = make_window(ra, { 0, 52, 200, 200 });
    WindowHandle popup = make_window(rb, { 10, 60, 100, 100 }, WS_POPUP | WS_VISIBLE, a);
    WindowHandle other = make_window(rc, { 0, 52, 300, 300 });
    EXPECT_EQ(top_level_windows().front(), other);
    // a comes forward with its popup kept just above it, ahead of other, which was in front.
    set_foreground_window(a);
    std::vector<WindowHandle> z = top_level_windows();
    ASSERT_GE(z.size(), 3u);
    EXPECT_EQ(z[0], popup);
    EXPECT_EQ(z[1], a);
    destroy_window(a);
    destroy_window(other);
}

TEST(Window, MovingAndSizingSendsSizeAndRepaints)
{
    Recorder r;
    WindowHandle w = make_window(r, { 0, 52, 100, 100 });
    run_pending();
    r.seen.clear();
    move_window(w, 10, 60, 200, 150, true);
    ASSERT_NE(r.last(WM_SIZE), nullptr);
    // WM_SIZE carries the width in the low word and the height in the high word.
    EXPECT_EQ(low_word(uintptr_t(r.last(WM_SIZE)->lparam)), 200);
    EXPECT_EQ(high_word(uintptr_t(r.last(WM_SIZE)->lparam)), 150);
    EXPECT_EQ(r.count(WM_MOVE), 1);
    EXPECT_EQ(get_client_rect(w), (Rect { 0, 0, 200, 150 }));
    EXPECT_EQ(window_surface(w)->width(), 200);
    EXPECT_EQ(window_surface(w)->height(), 150);
    run_pending();
    EXPECT_EQ(r.count(WM_PAINT), 1);
    // (10, 60) and (209, 209) are the first and last pixels of the new rect {10, 60, 210, 210},
    // painted in the Recorder's default red.
    EXPECT_EQ(screen_pixel(10, 60), rgb(255, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(screen_pixel(209, 209), rgb(255, 0, 0) & 0xFFFFFF);
    destroy_window(w);
}

TEST(Window, TheScreenComposesWindowsInStackingOrder)
{
    Recorder back, front, child;
    back.color = rgb(255, 0, 0);
    front.color = rgb(0, 0, 255);
    child.color = rgb(0, 255, 0);
    WindowHandle b = make_window(back, { 0, 52, 300, 300 });
    WindowHandle f = make_window(front, { 100, 100, 400, 400 });
    // A child sticking out of its parent is cut at the parent's edge.
    make_window(child, { 250, 10, 350, 60 }, WS_CHILD | WS_VISIBLE, f);
    run_pending();
    EXPECT_EQ(screen_pixel(50, 60), 0xFF0000u);
    EXPECT_EQ(screen_pixel(150, 150), 0x0000FFu) << "the front window covers the back one";
    // (299, 299) is the last pixel of b and also inside f, which is in front.
    EXPECT_EQ(screen_pixel(299, 299), 0x0000FFu);
    EXPECT_EQ(screen_pixel(360, 115), 0x00FF00u) << "child at its parent's offset";
    EXPECT_EQ(screen_pixel(399, 115), 0x00FF00u);
    EXPECT_EQ(screen_pixel(420, 115), 0x000000u) << "cut at the parent's edge";

    set_foreground_window(b);
    EXPECT_EQ(screen_pixel(150, 150), 0xFF0000u);
    show_window(b, SW_HIDE);
    // With b hidden, (50, 60) is covered by no window and shows black.
    EXPECT_EQ(screen_pixel(50, 60), 0x000000u);
    EXPECT_EQ(screen_pixel(150, 150), 0x0000FFu);
    destroy_window(b);
    destroy_window(f);
}

TEST(Window, InvalidatingAPartRepaintsOnlyThatPart)
{
    Recorder r;
    WindowHandle w = make_window(r, { 0, 52, 480, 588 });
    run_pending();
    ASSERT_EQ(r.painted.size(), 1u);
    // The first paint covers the whole client area: 480 wide and 588 - 52 = 536 high.
    EXPECT_EQ(r.painted[0], (Rect { 0, 0, 480, 536 }));

    r.color = rgb(0, 0, 255);
    Rect part { 10, 20, 30, 40 };
    invalidate_rect(w, &part, false);
    Rect more { 25, 35, 50, 45 };
    invalidate_rect(w, &more, false);
    // The update rect is the bounding box of both parts: {10, 20, 30, 40} and {25, 35, 50, 45}
    // give {10, 20, 50, 45}.
    EXPECT_EQ(get_update_rect(w), (Rect { 10, 20, 50, 45 }));
    run_pending();
    ASSERT_EQ(r.painted.size(), 2u);
    EXPECT_EQ(r.painted[1], (Rect { 10, 20, 50, 45 }));
    // Client y plus 52 gives screen y; x 49 is the last painted column, while 50 and 9 fall
    // outside and keep the old red.
    EXPECT_EQ(screen_pixel(10, 52 + 20), 0x0000FFu);
    EXPECT_EQ(screen_pixel(49, 52 + 44), 0x0000FFu);
    EXPECT_EQ(screen_pixel(50, 52 + 44), 0xFF0000u) << "the clip keeps the rest";
    EXPECT_EQ(screen_pixel(9, 52 + 20), 0xFF0000u);
    EXPECT_TRUE(get_update_rect(w).is_empty());
    destroy_window(w);
}

TEST(Window, PaintWaitsForPostedMessages)
{
    Recorder r;
    WindowHandle w = make_window(r, { 0, 52, 100, 100 });
    // The new window has a paint pending, yet the later posted message comes out first, because
    // WM_PAINT waits for posted messages.
    post_message(w, WM_USER + 1, 0, 0);
    Message m;
    ASSERT_TRUE(get_message(m));
    EXPECT_EQ(m.id, WM_USER + 1u);
    ASSERT_TRUE(get_message(m));
    EXPECT_EQ(m.id, WM_PAINT + 0u);
    destroy_window(w);
}

TEST(Window, TimersArriveAsTimerMessages)
{
    Recorder r;
    WindowHandle w = make_window(r, { 0, 52, 100, 100 });
    run_pending();
    // Timer id 77 every 20 ms; get_message waits for the first tick.
    ASSERT_TRUE(set_timer(w, 77, 20));
    Message m;
    ASSERT_TRUE(get_message(m));
    dispatch_message(m);
    ASSERT_NE(r.last(WM_TIMER), nullptr);
    EXPECT_EQ(r.last(WM_TIMER)->wparam, 77u);
    EXPECT_TRUE(kill_timer(w, 77));
    destroy_window(w);
}

TEST(Window, APostFromAnotherThreadWakesTheBlockedLoop)
{
    Recorder r;
    WindowHandle w = make_window(r, { 0, 52, 100, 100 });
    run_pending();
    std::thread poster([w] {
        // The 30 ms sleep lets the main thread block in get_message before the post arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        post_message(w, WM_USER + 9, 5, 6);
    });
    Message m;
    ASSERT_TRUE(get_message(m));
    poster.join();
    EXPECT_EQ(m.window, w);
    EXPECT_EQ(m.id, WM_USER + 9u);
    destroy_window(w);
}

TEST(Window, ATextSetFromAnotherThreadIsSetOnTheWindowsOwnThread)
{
    Recorder r;
    WindowHandle w = make_window(r, { 0, 52, 100, 100 });
    ASSERT_TRUE(set_window_text(w, u"before"));
    run_pending();
    r.seen.clear();
    std::thread worker([w] {
        // From another thread both calls succeed, but nothing changes until the window's own
        // thread dispatches.
        EXPECT_TRUE(set_window_text(w, u"first"));
        EXPECT_TRUE(set_window_text(w, u"latest"));
    });
    worker.join();
    // Nothing changes until this thread dispatches; then the procedure
    // gets WM_SETTEXT once, with the latest text.
    EXPECT_EQ(get_window_text(w), u"before");
    EXPECT_EQ(r.count(WM_SETTEXT), 0);
    run_pending();
    EXPECT_EQ(get_window_text(w), u"latest");
    EXPECT_EQ(r.count(WM_SETTEXT), 1);

    // A text posted to a window that goes before it arrives goes with it.
    std::thread late([w] { set_window_text(w, u"too late"); });
    late.join();
    destroy_window(w);
    run_pending();
    // Once the window is destroyed, set_window_text fails from another thread.
    std::thread gone([w] { EXPECT_FALSE(set_window_text(w, u"nobody")); });
    gone.join();
}

TEST(Window, FocusAndCaptureTellWhoLostThem)
{
    Recorder r, rc1, rc2;
    WindowHandle w = make_window(r, { 0, 52, 200, 200 });
    WindowHandle c1 = make_window(rc1, { 0, 0, 50, 50 }, WS_CHILD | WS_VISIBLE, w);
    WindowHandle c2 = make_window(rc2, { 60, 0, 110, 50 }, WS_CHILD | WS_VISIBLE, w);
    set_focus(c1);
    // set_focus returns the window that had the focus, and the new focus gets that window's handle
    // in WM_SETFOCUS's wparam.
    EXPECT_EQ(set_focus(c2), c1);
    EXPECT_EQ(rc1.count(WM_KILLFOCUS), 1);
    ASSERT_NE(rc2.last(WM_SETFOCUS), nullptr);
    EXPECT_EQ(rc2.last(WM_SETFOCUS)->wparam, reinterpret_cast<uintptr_t>(c1));

    enable_window(c1, false);
    EXPECT_EQ(set_focus(c1), nullptr) << "a disabled window takes no focus";
    EXPECT_EQ(get_focus(), c2);

    set_capture(c1);
    set_capture(c2);
    ASSERT_NE(rc1.last(WM_CAPTURECHANGED), nullptr);
    // The window losing the capture gets WM_CAPTURECHANGED with the new capture window in lparam.
    EXPECT_EQ(rc1.last(WM_CAPTURECHANGED)->lparam, reinterpret_cast<intptr_t>(c2));
    release_capture();
    // Releasing the capture tells c2, whose only capture change this is.
    EXPECT_EQ(rc2.count(WM_CAPTURECHANGED), 1);
    EXPECT_EQ(get_capture(), nullptr);
    destroy_window(w);
}

TEST(Window, FindsTopLevelWindowsByClassAndTitle)
{
    register_class({ u"Findable", 0, nullptr });
    WindowHandle a = create_window(u"Findable", u"one", WS_POPUP, 0, 0, 1, 1, nullptr);
    WindowHandle b = create_window(u"Findable", u"two", WS_POPUP, 0, 0, 1, 1, nullptr);
    // The title picks between two windows of the same class.
    EXPECT_EQ(find_window(u"Findable", u"two"), b);
    EXPECT_EQ(find_window(u"Findable", u"one"), a);
    EXPECT_EQ(find_window(u"Missing"), nullptr);
    destroy_window(a);
    destroy_window(b);
}

TEST(Clipboard, UnicodeTextMakesTheRoundTrip)
{
    // The text has characters outside ASCII, one of them beyond Latin-1.
    ASSERT_TRUE(set_clipboard_text(u"Ringtone \u00e9\u4e2d"));
    auto text = get_clipboard_text();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, u"Ringtone \u00e9\u4e2d");
}

TEST(Window, DestroyingTheActivePopupActivatesItsOwnerFirst)
{
    Recorder ra, rb, rc;
    WindowHandle owner = make_window(ra, { 0, 52, 200, 200 });
    WindowHandle other = make_window(rc, { 0, 52, 300, 300 });
    WindowHandle popup = make_window(rb, { 10, 60, 100, 100 }, WS_POPUP | WS_VISIBLE, owner);
    ASSERT_EQ(get_active_window(), popup);
    // The stacking is popup, other, owner. Destroying the popup must activate its owner and lift
    // it in front of other, not leave other active.
    ASSERT_EQ(top_level_windows()[1], other);
    destroy_window(popup);
    EXPECT_EQ(get_active_window(), owner);
    EXPECT_EQ(top_level_windows().front(), owner);
    destroy_window(other);
    destroy_window(owner);
}
