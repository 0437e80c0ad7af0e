/*
 * Tests the per-thread message queue: posting to a thread by id, get and peek in posting order,
 * and the quit message. It also covers filters by window and message range, front-of-queue posts,
 * periodic timers and dropping a window's entries. Most tests first make sure the calling thread
 * has a queue and empty it with drain, so leftovers from an earlier test on the same thread do not
 * interfere. Some tests post from a second thread to check that a blocked get wakes.
 */
#include "pelmo/platform/window/Messages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace pelmo::platform;

namespace {

// Distinct non-null handle values built from n, which the tests only compare.
WindowHandle fake_window(uintptr_t n) { return reinterpret_cast<WindowHandle>(n * 16); }

// Empties the calling thread's queue between tests.
void drain()
{
    Message m;
    // Removes messages until peek finds none, without waiting.
    while (peek_message(m, true)) { }
}

}

TEST(Messages, PostedMessagesArriveInOrderWithTheirParameters)
{
    ensure_message_queue();
    drain();
    for (uint32_t i = 0; i < 5; ++i)
        ASSERT_TRUE(post_thread_message(current_thread_id(), WM_USER + i, i * 10, -static_cast<intptr_t>(i)));
    for (uint32_t i = 0; i < 5; ++i) {
        Message m;
        ASSERT_TRUE(get_message(m));
        EXPECT_EQ(m.id, WM_USER + i);
        EXPECT_EQ(m.wparam, i * 10);
        EXPECT_EQ(m.lparam, -static_cast<intptr_t>(i));
        // A thread post carries no window.
        EXPECT_EQ(m.window, nullptr);
    }
    Message m;
    EXPECT_FALSE(peek_message(m, false));
}

TEST(Messages, PeekWithoutRemovingLeavesTheMessage)
{
    ensure_message_queue();
    drain();
    post_thread_message(current_thread_id(), WM_USER + 7, 1, 2);
    Message m;
    ASSERT_TRUE(peek_message(m, false));
    EXPECT_EQ(m.id, WM_USER + 7u);
    ASSERT_TRUE(peek_message(m, true));
    EXPECT_EQ(m.id, WM_USER + 7u);
    EXPECT_FALSE(peek_message(m, true));
}

TEST(Messages, QuitComesAfterWhatWasPostedAndCarriesTheExitCode)
{
    ensure_message_queue();
    drain();
    // Posted first, yet the quit comes after WM_USER. get_message then returns false for it, with
    // the exit code in wparam.
    post_quit_message(3);
    post_thread_message(current_thread_id(), WM_USER, 0, 0);
    Message m;
    ASSERT_TRUE(get_message(m));
    EXPECT_EQ(m.id, WM_USER + 0u);
    EXPECT_FALSE(get_message(m));
    EXPECT_EQ(m.id, WM_QUIT + 0u);
    EXPECT_EQ(m.wparam, 3u);
    EXPECT_FALSE(peek_message(m, false)) << "the quit message is taken once";
}

TEST(Messages, PostFromAnotherThreadWakesABlockedGet)
{
    ensure_message_queue();
    drain();
    ThreadId me = current_thread_id();
    std::thread poster([me] {
        // The sleep lets the main thread block in get_message before the post arrives, and the 40
        // ms check leaves slack below the 50 ms sleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        post_thread_message(me, MM_WOM_DONE, 42, 0);
    });
    auto start = std::chrono::steady_clock::now();
    Message m;
    ASSERT_TRUE(get_message(m));
    auto waited = std::chrono::steady_clock::now() - start;
    poster.join();
    EXPECT_EQ(m.id, MM_WOM_DONE + 0u);
    EXPECT_EQ(m.wparam, 42u);
    EXPECT_GE(waited, std::chrono::milliseconds(40));
}

TEST(Messages, WorkerThreadQueueReceivesPostsFromTheCreator)
{
    std::atomic<ThreadId> worker_id { 0 };
    std::atomic<int> received { 0 };
    std::thread worker([&] {
        ensure_message_queue();
        worker_id = current_thread_id();
        Message m;
        while (get_message(m))
            received += static_cast<int>(m.wparam);
    });
    // Posts to a thread without a queue fail, so the creator spins until the worker has made its
    // queue and published its id.
    while (worker_id == 0)
        std::this_thread::yield();
    for (int i = 1; i <= 100; ++i)
        ASSERT_TRUE(post_thread_message(worker_id, WM_USER, static_cast<uintptr_t>(i), 0));
    // The quit message of another thread is an ordinary post of WM_QUIT.
    ASSERT_TRUE(post_thread_message(worker_id, WM_QUIT, 0, 0));
    worker.join();
    // 1 + 2 + ... + 100 = 5050, so every post arrived exactly once.
    EXPECT_EQ(received, 5050);
    EXPECT_FALSE(post_thread_message(worker_id, WM_USER, 0, 0)) << "an ended thread has no queue";
}

TEST(Messages, PostToAThreadWithoutQueueFails)
{
    // An id used here as one with no queue.
    EXPECT_FALSE(post_thread_message(0xFFFFFFFFu, WM_USER, 0, 0));
}

TEST(Messages, FilteredGetSkipsOtherMessagesAndLeavesThem)
{
    ensure_message_queue();
    drain();
    WindowHandle a = fake_window(1), b = fake_window(2);
    Message m;
    m.window = a;
    m.id = WM_USER + 1;
    post_to_thread(current_thread_id(), m);
    m.window = b;
    m.id = WM_USER + 5;
    post_to_thread(current_thread_id(), m);
    m.window = b;
    m.id = WM_USER + 1;
    post_to_thread(current_thread_id(), m);

    Message got;
    // The filter takes window b and one id. The earlier message for a and b's WM_USER+5 stay
    // queued, in order.
    ASSERT_TRUE(get_message(got, MessageFilter { b, WM_USER + 1, WM_USER + 1 }));
    EXPECT_EQ(got.window, b);
    EXPECT_EQ(got.id, WM_USER + 1u);
    ASSERT_TRUE(get_message(got));
    EXPECT_EQ(got.window, a);
    ASSERT_TRUE(get_message(got));
    EXPECT_EQ(got.id, WM_USER + 5u);
}

TEST(Messages, FrontPostsOvertakeWaitingMessages)
{
    ensure_message_queue();
    drain();
    post_thread_message(current_thread_id(), WM_USER + 1, 0, 0);
    Message m;
    m.id = WM_CHAR;
    // The third argument puts WM_CHAR ahead of the waiting WM_USER+1.
    post_to_thread(current_thread_id(), m, true);
    ASSERT_TRUE(get_message(m));
    EXPECT_EQ(m.id, WM_CHAR + 0u);
}

TEST(Messages, TimersFireAfterTheirPeriodAndStopWhenKilled)
{
    ensure_message_queue();
    drain();
    WindowHandle w = fake_window(3);
    uint32_t start = tick_count();
    // Timer id 9 with a 30 ms period.
    ASSERT_TRUE(queue_set_timer(current_thread_id(), w, 9, 30));
    Message m;
    ASSERT_TRUE(get_message(m));
    uint32_t elapsed = tick_count() - start;
    EXPECT_EQ(m.id, WM_TIMER + 0u);
    EXPECT_EQ(m.window, w);
    EXPECT_EQ(m.wparam, 9u);
    // 29 rather than 30 allows for rounding of the millisecond ticks.
    EXPECT_GE(elapsed, 29u);
    // Periodic: it comes again.
    ASSERT_TRUE(get_message(m));
    EXPECT_EQ(m.id, WM_TIMER + 0u);
    EXPECT_TRUE(queue_kill_timer(current_thread_id(), w, 9));
    EXPECT_FALSE(queue_kill_timer(current_thread_id(), w, 9));
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    // After a 40 ms wait, a live 30 ms timer would have fired.
    EXPECT_FALSE(peek_message(m, true));
}

TEST(Messages, PostedMessagesComeBeforeDueTimers)
{
    ensure_message_queue();
    drain();
    WindowHandle w = fake_window(4);
    // A zero period makes the timer due at once, yet the posted message still comes first.
    queue_set_timer(current_thread_id(), w, 1, 0);
    post_thread_message(current_thread_id(), WM_USER, 0, 0);
    Message m;
    ASSERT_TRUE(get_message(m));
    EXPECT_EQ(m.id, WM_USER + 0u);
    ASSERT_TRUE(get_message(m));
    EXPECT_EQ(m.id, WM_TIMER + 0u);
    queue_kill_timer(current_thread_id(), w, 1);
}

TEST(Messages, AFilteredWaitIgnoresOtherWindowsTimers)
{
    ensure_message_queue();
    drain();
    WindowHandle busy = fake_window(5), quiet = fake_window(6);
    // busy's zero-period timer is always due. The filtered get must keep waiting for quiet's
    // message rather than return on busy's timer.
    queue_set_timer(current_thread_id(), busy, 1, 0);
    ThreadId me = current_thread_id();
    std::thread poster([me, quiet] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        Message m;
        m.window = quiet;
        m.id = WM_USER + 5;
        post_to_thread(me, m);
    });
    Message m;
    ASSERT_TRUE(get_message(m, MessageFilter { quiet, WM_USER + 5, WM_USER + 5 }));
    poster.join();
    EXPECT_EQ(m.window, quiet);
    queue_kill_timer(current_thread_id(), busy, 1);
}

TEST(Messages, ForgettingAWindowDropsItsMessagesAndTimers)
{
    ensure_message_queue();
    drain();
    WindowHandle w = fake_window(7);
    Message m;
    m.window = w;
    m.id = WM_USER;
    post_to_thread(current_thread_id(), m);
    queue_set_timer(current_thread_id(), w, 1, 0);
    // Afterwards both the queued message and the timer for w are gone.
    queue_forget_window(current_thread_id(), w);
    EXPECT_FALSE(peek_message(m, true));
    EXPECT_FALSE(queue_kill_timer(current_thread_id(), w, 1));
}

TEST(Messages, TickCountAdvancesInMilliseconds)
{
    uint32_t a = tick_count();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    uint32_t b = tick_count();
    EXPECT_GE(b - a, 19u);
    // The upper bound catches a clock counting in larger units than milliseconds.
    EXPECT_LT(b - a, 1000u);
}
