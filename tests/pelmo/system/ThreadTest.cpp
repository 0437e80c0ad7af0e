/*
 * Checks the threading primitives. Thread is tested through small subclasses whose run() counts
 * its calls or blocks on an Event: starting, stop requests, join, restart, destruction and
 * priority clamping. Lock's recursion, manual and auto-reset Events, and AtomicCounter across
 * threads are tested too. A blocked run() is released by setting its Event, and the tests set it
 * before joining so the join can return.
 */
#include "pelmo/system/Thread.h"
#include "pelmo/system/AtomicCounter.h"
#include "pelmo/system/Event.h"
#include "pelmo/system/Lock.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace pelmo;
using namespace std::chrono_literals;

namespace {

// run() counts itself, waits at a manual gate and then records whether a stop was requested, so a
// test can act while the thread is held inside run().
class GatedThread : public Thread {
public:
    Event gate { Event::Reset::Manual };
    std::atomic<int> runs { 0 };
    // Written by the thread and read only after join.
    bool saw_stop { false };

protected:
    void run() override
    {
        ++runs;
        gate.wait();
        saw_stop = stop_requested();
    }
};

// Waits at a gate its owner keeps: the gate outlives the thread object.
class WaitingThread : public Thread {
public:
    explicit WaitingThread(Event& gate)
        : m_gate(gate)
    {
    }

protected:
    void run() override { m_gate.wait(); }

private:
    Event& m_gate;
};

class QuickThread : public Thread {
public:
    std::atomic<int> runs { 0 };

protected:
    void run() override { ++runs; }
};

}

TEST(Thread, StartWhileRunningIsRefused)
{
    GatedThread thread;
    ASSERT_TRUE(thread.start());
    EXPECT_TRUE(thread.is_running());
    EXPECT_FALSE(thread.start());
    // The stop is requested before the gate opens, so run() sees it when it resumes.
    thread.request_stop();
    thread.gate.set();
    thread.join();
    EXPECT_FALSE(thread.is_running());
    EXPECT_EQ(thread.runs, 1);
    EXPECT_TRUE(thread.saw_stop);
}

TEST(Thread, RestartsAfterRunReturnsAndClearsTheStopRequest)
{
    QuickThread thread;
    // A stop requested before start is no longer set once the run has ended.
    thread.request_stop();
    ASSERT_TRUE(thread.start());
    while (thread.is_running())
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(thread.stop_requested());
    // No join in between: a finished thread may simply be started again.
    ASSERT_TRUE(thread.start());
    thread.join();
    EXPECT_EQ(thread.runs, 2);
}

TEST(ThreadDeathTest, AThreadDestroyedWhileRunningReachesTheFatalReport)
{
    // The threadsafe style runs the death statement in a freshly started copy of the binary rather
    // than forking this threaded process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Event gate(Event::Reset::Manual);
    EXPECT_EXIT(
        {
            WaitingThread thread(gate);
            thread.start();
            // Its owner forgets to stop and join it.
        },
        ::testing::ExitedWithCode(0), "Gluck: Thread is destroyed while running @ Thread::~Thread");
    gate.set();
}

TEST(Thread, AThreadWhoseRunHasReturnedIsCollectedWhenDestroyed)
{
    auto thread = std::make_unique<QuickThread>();
    ASSERT_TRUE(thread->start());
    while (thread->is_running())
        std::this_thread::sleep_for(1ms);
    // Destroying a thread whose run() has returned must not reach the fatal report, even without a
    // join.
    thread.reset();
}

TEST(Thread, PrioritiesClamp)
{
    struct Case {
        int asked, kept;
    };
    // Priorities clamp to the range -2 to 2: 5 gives 2 and -9 gives -2, while values inside the
    // range stay.
    const Case cases[] = { { 5, 2 }, { -9, -2 }, { 1, 1 }, { 0, 0 }, { -1, -1 } };
    GatedThread thread;
    ASSERT_TRUE(thread.start());
    for (const auto& c : cases) {
        thread.set_priority(c.asked);
        EXPECT_EQ(thread.priority(), c.kept);
    }
    thread.gate.set();
    thread.join();
}

TEST(Lock, IsRecursive)
{
    Lock lock;
    {
        ScopedLock outer(lock);
        // Taking the lock a second time on the same thread must not deadlock.
        ScopedLock inner(lock);
    }
    // Another thread can take it once the owner left as often as it entered.
    std::atomic<bool> taken { false };
    std::thread other([&] {
        ScopedLock guard(lock);
        taken = true;
    });
    other.join();
    EXPECT_TRUE(taken);
}

TEST(Event, ManualAndAutoReset)
{
    Event manual(Event::Reset::Manual);
    manual.set();
    // A manual event stays set across waits until reset; an auto event is used up by the first
    // wait that succeeds.
    EXPECT_TRUE(manual.wait_for(0ms));
    EXPECT_TRUE(manual.wait_for(0ms));
    manual.reset();
    EXPECT_FALSE(manual.wait_for(1ms));

    Event automatic(Event::Reset::Auto);
    automatic.set();
    EXPECT_TRUE(automatic.wait_for(0ms));
    EXPECT_FALSE(automatic.wait_for(1ms));

    // A waiter on another thread is released by set().
    Event wake;
    // The wait may begin before or after set(); either way it must return.
    std::thread waiter([&] { wake.wait(); });
    wake.set();
    waiter.join();
}

TEST(AtomicCounter, ReturnsNewValuesAcrossThreads)
{
    AtomicCounter counter;
    EXPECT_EQ(counter.increment(), 1);
    EXPECT_EQ(counter.decrement(), 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i)
                counter.increment();
        });
    for (auto& t : threads)
        t.join();
    // Four threads of 10000 increments each give 40000 only if no increment is lost.
    EXPECT_EQ(counter.value(), 40000);
}
