/*
 * Tests the scheduler of an Application: its timers and active objects run only when the message
 * loop dispatches a WM_ACTIVE_READY message posted to the scheduler's own window. A timer's start
 * posts or schedules that message, and dispatching it runs the due timers and notified objects.
 * Cancel waits for the object's completion notice, even when it comes from another thread, and
 * still lets the other notified objects run. The death tests check that breaking a scheduler rule
 * ends the process with exit code 0 and a "Gluck" report. Each test owns one Application, since a
 * second one at the same time is itself fatal.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/MessageBox.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/ui/ActiveScheduler.h"
#include "pelmo/ui/Application.h"
#include "pelmo/ui/Timer.h"
#include "support/MessageLoop.h"

using namespace pelmo;
using namespace pelmo::platform;

namespace {

using message_loop::run_until;

void run_for(uint32_t ms)
{
    // The predicate never holds, so the loop runs for the whole time; this gives late timers or
    // stray ready messages the chance to show up.
    run_until([] { return false; }, ms);
}

// Records each firing in order: which timer fired and the tick count at that moment. The optional
// then hook runs inside on_timer, so a test can act from within the callback.
struct Listener : TimerListener {
    std::vector<Timer*> fired;
    std::vector<uint32_t> when;
    std::function<void()> then;
    void on_timer(Timer& timer) override
    {
        fired.push_back(&timer);
        // Taken at the moment of firing; RestartingReplacesTheDueTime measures the delay from the
        // restart against it.
        when.push_back(tick_count());
        if (then)
            then();
    }
};

// An active object that appends its number to a shared vector when run, so the tests can check
// which objects ran and in what order.
struct Counted : CActive {
    std::vector<int>* runs;
    int number;
    Counted(std::vector<int>* r, int n)
        : runs(r)
        , number(n)
    {
    }
    void run() override { runs->push_back(number); }
    // Notifies itself at once, so cancel finds the object completed within do_cancel; this is the
    // local case of CancelWaitsForTheObjectAndLetsTheOthersRun.
    void do_cancel() override { application()->scheduler().notify(*this); }
};

class Scheduler : public ::testing::Test {
protected:
    // Declared before scheduler, so the reference below is bound to an Application that is already
    // constructed.
    Application app { nullptr };
    CActiveScheduler& scheduler = app.scheduler();
};

}

TEST_F(Scheduler, AZeroSecondTimerRunsAtTheNextDispatchNotWithinStart)
{
    Listener listener;
    Timer timer(listener);
    // Even a zero delay must not call on_timer inside start. The very next message must be the
    // ready message, and only dispatching it fires the timer.
    timer.start(0);
    EXPECT_TRUE(listener.fired.empty());
    Message m;
    ASSERT_TRUE(get_message(m));
    EXPECT_EQ(m.window, scheduler.window());
    EXPECT_EQ(m.id, CActiveScheduler::WM_ACTIVE_READY);
    dispatch_message(m);
    ASSERT_EQ(listener.fired.size(), 1u);
    EXPECT_EQ(listener.fired[0], &timer);
    EXPECT_FALSE(timer.is_active());
}

TEST_F(Scheduler, RestartingReplacesTheDueTime)
{
    Listener listener;
    Timer timer(listener);
    timer.start(0.03);
    uint32_t restarted = tick_count();
    // The second start replaces the 30 ms due time with 150 ms; the check allows 5 ms of tick
    // slack. The later run_for(100) shows the old due time does not fire as well.
    timer.start(0.15);
    ASSERT_TRUE(run_until([&] { return !listener.fired.empty(); }));
    EXPECT_GE(listener.when[0] - restarted, 145u);
    run_for(100);
    EXPECT_EQ(listener.fired.size(), 1u);
    EXPECT_EQ(scheduler.active_count(), 0);
}

TEST_F(Scheduler, CancellingAPendingTimerMeansItNeverFires)
{
    struct CancelCase {
        const char* name;
        double seconds;
    } cases[] = { { "pending", 0.03 }, { "already due", 0.0 } };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        Listener listener;
        Timer timer(listener);
        timer.start(c.seconds);
        timer.cancel();
        EXPECT_FALSE(timer.is_active());
        // Runs well past the 30 ms delay, so a timer that was not really cancelled would have
        // fired.
        run_for(80);
        EXPECT_TRUE(listener.fired.empty());
        EXPECT_EQ(scheduler.active_count(), 0);
    }
}

TEST_F(Scheduler, TimersDueInOnePassRunInStartOrder)
{
    Listener listener;
    // The declaration order differs from the start order, and third has the shortest delay. The
    // expected result is first, second, third, so the order is neither the declaration order nor
    // the due time.
    Timer second(listener), first(listener), third(listener);
    first.start(0.02);
    second.start(0.02);
    third.start(0.01);
    // Nothing is dispatched until all three are due.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    ASSERT_TRUE(run_until([&] { return listener.fired.size() == 3; }));
    std::vector<Timer*> expected { &first, &second, &third };
    EXPECT_EQ(listener.fired, expected);
}

TEST_F(Scheduler, TenNotificationsPostTenMessagesAndOnePassRunsThemAll)
{
    std::vector<int> runs;
    std::vector<std::unique_ptr<Counted>> objects;
    for (int i = 0; i < 10; ++i) {
        objects.push_back(std::make_unique<Counted>(&runs, i));
        // Each object must be set active before notify, or notify is fatal (see
        // NotifyAnIdleObject).
        scheduler.set_active(*objects.back());
    }
    for (auto& o : objects)
        scheduler.notify(*o);
    EXPECT_EQ(scheduler.active_count(), 10);
    // Only ready messages on the scheduler's window, so other queued messages are not counted.
    MessageFilter ready { scheduler.window(), CActiveScheduler::WM_ACTIVE_READY,
        CActiveScheduler::WM_ACTIVE_READY };
    Message m;
    ASSERT_TRUE(get_message(m, ready));
    dispatch_message(m);
    // One dispatch runs all ten objects in notify order. Each notify posted its own message, so
    // nine messages are left, and dispatching them runs nothing more.
    EXPECT_EQ(runs, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    int more = 0;
    // The last argument removes each message as it is peeked; the expected count of 9 relies on
    // that, since the loop would otherwise see the same message again.
    while (peek_message(m, ready, true)) {
        dispatch_message(m);
        ++more;
    }
    EXPECT_EQ(more, 9);
    EXPECT_EQ(runs.size(), 10u);
    EXPECT_EQ(scheduler.active_count(), 0);
}

namespace {

// Its pending work ends on another thread, a little later.
struct Remote : CActive {
    // Its completion notice comes from a worker thread about 20 ms after do_cancel, so cancel has
    // to block until a notify arrives from outside the main thread.
    std::vector<int>* runs;
    std::thread worker;
    explicit Remote(std::vector<int>* r)
        : runs(r)
    {
    }
    ~Remote() override
    {
        // The worker captures this, so it must finish before the object goes away. A std::thread
        // still joinable when destroyed calls std::terminate.
        if (worker.joinable())
            worker.join();
    }
    void run() override { runs->push_back(-1); }
    void do_cancel() override
    {
        worker = std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            application()->scheduler().notify(*this);
        });
    }
};

}

TEST_F(Scheduler, CancelWaitsForTheObjectAndLetsTheOthersRun)
{
    struct CancelCase {
        const char* name;
        bool remote;
    } cases[] = { { "notified within do_cancel", false }, { "notified later by another thread", true } };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> runs;
        Counted local(&runs, 1);
        Remote remote(&runs);
        // The static_cast gives both branches of the conditional the common type CActive&.
        CActive& cancelled = c.remote ? static_cast<CActive&>(remote) : local;
        Counted other(&runs, 2);
        scheduler.set_active(cancelled);
        scheduler.set_active(other);
        // other is notified before cancel, so its ready message is queued while cancel waits. The
        // test then expects only 2 in runs: the other object ran and the cancelled one never did.
        scheduler.notify(other);
        cancelled.cancel();
        EXPECT_FALSE(cancelled.is_active());
        // The ready message that cancel took while waiting is made up for.
        ASSERT_TRUE(run_until([&] { return !runs.empty(); }));
        // Extra time, so a late run of the cancelled object would be caught.
        run_for(30);
        EXPECT_EQ(runs, (std::vector<int> { 2 }));
        EXPECT_EQ(scheduler.active_count(), 0);
    }
}

TEST_F(Scheduler, NotifyFromAnotherThreadWakesABlockedLoop)
{
    std::vector<int> runs;
    Counted object(&runs, 7);
    scheduler.set_active(object);
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        scheduler.notify(object);
    });
    Message m;
    // Blocks with an empty queue; it returns only if the notify from the worker thread posts a
    // message that wakes the loop.
    ASSERT_TRUE(get_message(m));
    dispatch_message(m);
    worker.join();
    EXPECT_EQ(runs, (std::vector<int> { 7 }));
}

TEST_F(Scheduler, NestedLoopsStillRunTimersAndActiveObjects)
{
    Listener listener;
    Timer timer(listener);
    std::vector<int> runs;
    Counted object(&runs, 3);
    scheduler.set_active(object);
    // Inside the message box's own loop: the timer fires, notifies the
    // object, whose run is seen before the box is answered.
    listener.then = [&] {
        scheduler.notify(object);
        // Return answers the MB_OK box, so message_box returns only after the timer has fired
        // inside its loop.
        inject_key(VK_RETURN, true);
    };
    timer.start(0.03);
    message_box(nullptr, u"nested", u"Scheduler", MB_OK);
    EXPECT_EQ(listener.fired.size(), 1u);
    EXPECT_EQ(runs, (std::vector<int> { 3 }));
}

// ---- Contract violations end the process with exit code 0 ----

namespace {

// Runs and cancels with no effect; used only to break the scheduler's rules.
struct Idle : CActive {
    void run() override { }
    void do_cancel() override { }
};

}

class SchedulerDeath : public ::testing::Test {
protected:
    // The threadsafe style runs each death-test child by re-executing the test binary instead of
    // forking the current process.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SchedulerDeath, SetActiveTwice)
{
    EXPECT_EXIT(
        {
            Application app(nullptr);
            Idle* object = new Idle;
            app.scheduler().set_active(*object);
            app.scheduler().set_active(*object);
        },
        ::testing::ExitedWithCode(0),
        "Gluck: Object [0-9]+ is already active @ CActiveScheduler::set_active\\(\\)");
}

TEST_F(SchedulerDeath, NotifyAnIdleObject)
{
    EXPECT_EXIT(
        {
            Application app(nullptr);
            Idle object;
            app.scheduler().notify(object);
        },
        ::testing::ExitedWithCode(0),
        "Gluck: Active object [0-9]+ is not active @ CActiveScheduler::notify\\(\\)");
}

TEST_F(SchedulerDeath, AQueuedObjectThatIsNoLongerActive)
{
    EXPECT_EXIT(
        {
            Application app(nullptr);
            Idle* object = new Idle;
            app.scheduler().set_active(*object);
            app.scheduler().notify(*object);
            app.scheduler().notify(*object);
            app.scheduler().process_actives();
        },
        ::testing::ExitedWithCode(0),
        "Gluck: Active object [0-9]+ is not marked active @ CActiveScheduler::process_actives\\(\\)");
}

TEST_F(SchedulerDeath, DestroyingAnActiveObject)
{
    EXPECT_EXIT(
        {
            Application app(nullptr);
            Idle object;
            app.scheduler().set_active(object);
        },
        ::testing::ExitedWithCode(0),
        "Gluck: Active object [0-9]+ is destroyed while active @ CActive::~CActive\\(\\)");
}

TEST_F(SchedulerDeath, EndingTheSchedulerWithActiveObjects)
{
    EXPECT_EXIT(
        {
            Application app(nullptr);
            Idle* a = new Idle;
            Idle* b = new Idle;
            app.scheduler().set_active(*a);
            app.scheduler().set_active(*b);
        },
        ::testing::ExitedWithCode(0),
        "Gluck: Some active objects still live while scheduler is terminating active_counter=2 @ \n");
}

TEST_F(SchedulerDeath, ASecondApplication)
{
    EXPECT_EXIT(
        {
            Application first(nullptr);
            Application second(nullptr);
        },
        ::testing::ExitedWithCode(0), "Gluck: instance != 0 @ Application::Application");
}
