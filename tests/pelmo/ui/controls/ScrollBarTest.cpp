// Scroll bars: the range rules, stepping with repeat while held, paging and
// dragging the thumb, through the pen on the screen.

#include "ControlTestSupport.h"

#include "pelmo/ui/ControlScrollBar.h"

using namespace control_test;
using platform::Point;
using platform::Rect;
using Role = ScrollBarPart::Role;

namespace {

// Counts how often the form recorded a scroll change from this bar.
int changes_of(const Recorded& events, const Control& bar)
{
    return int(std::count(events.scroll_changed.begin(), events.scroll_changed.end(), &bar));
}

}

TEST(ScrollBar, TheValueStaysWithinTheRangeLessThePage)
{
    RecordingForm form(u"FormValues");
    ControlScrollBar bar(form, u"sbValue");
    bar.set_range(0, 100);
    bar.set_page(10);
    // Setting the range and the page sends no change event.
    EXPECT_EQ(changes_of(form.events, bar), 0);
    bar.set_value(95);
    // The highest value is the maximum less the page, 100 − 10 = 90.
    EXPECT_EQ(bar.value(), 90);
    EXPECT_EQ(changes_of(form.events, bar), 1);
    bar.set_value(120);
    // 120 clamps to 90 again, the same value, so no further event is sent.
    EXPECT_EQ(changes_of(form.events, bar), 1);
    // A page larger than the range is cut to it; a range turned round is
    // closed at its minimum.
    bar.set_page(500);
    EXPECT_EQ(bar.page(), 100);
    // With the page covering the whole range, the only value left is 0.
    EXPECT_EQ(bar.value(), 0);
    bar.set_range(50, 20);
    EXPECT_EQ(bar.max(), 50);
    EXPECT_EQ(bar.value(), 50);
}

TEST(ScrollBar, HoldingTheMaxArrowStepsAtOnceThenRepeatsFromTheSixthTick)
{
    RecordingForm form(u"FormValues");
    ControlScrollBar bar(form, u"sbValue");
    bar.set_range(0, 100);
    bar.set_page(10);
    run_pending();
    const Point arrow = on_screen(form, centre_of(bar.part(Role::MaxArrow)));
    platform::inject_pointer_down(arrow);
    const uint32_t pressed_at = platform::tick_count();
    // The first step comes straight from the press.
    ASSERT_TRUE(run_until([&] { return bar.value() == 1; }));
    // Five ticks only count down.
    run_until([&] { return bar.value() != 1; }, 400);
    EXPECT_EQ(bar.value(), 1);
    ASSERT_TRUE(run_until([&] { return bar.value() == 2; }));
    const uint32_t first_repeat = platform::tick_count() - pressed_at;
    // The first repeat must come no sooner than 550 ms after the press and no later than 1500 ms.
    EXPECT_GE(first_repeat, 550u);
    EXPECT_LE(first_repeat, 1500u);
    // Then every tick.
    ASSERT_TRUE(run_until([&] { return bar.value() >= 5; }, 2000));
    platform::inject_pointer_up(arrow);
    run_pending();
    const int released = bar.value();
    run_for(300);
    EXPECT_EQ(bar.value(), released);
    // A timer id of 0 shows the repeat timer stopped on release.
    EXPECT_EQ(bar.part(Role::MaxArrow).timer_id(), 0u);
}

TEST(ScrollBar, DraggingTheThumbRunsTheWholeRangeAndTheThumbFollows)
{
    RecordingForm form(u"FormValues");
    ControlScrollBar bar(form, u"sbValue");
    bar.set_range(0, 20);
    bar.set_page(14);
    run_pending();
    const Rect whole = bar.rect();
    const Rect thumb = bar.part(Role::Thumb).rect();
    // The thumb starts just below the 32-pixel min arrow.
    EXPECT_EQ(thumb.top, whole.top + 32);
    EXPECT_EQ(thumb.height(), 48);
    const Point grip { (thumb.left + thumb.right) / 2, thumb.top + 10 };
    platform::inject_pointer_down(on_screen(form, grip));
    platform::inject_pointer_move(on_screen(form, { grip.x, grip.y + 90 }));
    run_pending();
    EXPECT_EQ(bar.value(), 2); // 90 of 188 pixels: 6 x 0.48
    // Well below the bar and off to its side, the drag still runs the value to its end.
    platform::inject_pointer_move(on_screen(form, { grip.x + 40, whole.bottom + 50 }));
    platform::inject_pointer_up(on_screen(form, { grip.x + 40, whole.bottom + 50 }));
    run_pending();
    // The last page: the thumb touches the max arrow.
    EXPECT_EQ(bar.value(), 6);
    EXPECT_EQ(bar.part(Role::Thumb).rect().bottom, whole.bottom - 32);
    // 24 pixels above the thumb's bottom is inside the 48-pixel thumb, which shows the secondary
    // colour.
    EXPECT_EQ(pixel(form, { grip.x, whole.bottom - 32 - 24 }), secondary);
    // A drag is not reported as a click.
    EXPECT_EQ(form.events.clicked.size(), 0u);
}

TEST(ScrollBar, APressBesideTheThumbPagesTowardsThePointer)
{
    RecordingForm form(u"FormValues");
    ControlScrollBar bar(form, u"sbValue");
    bar.set_range(0, 100);
    bar.set_page(10);
    run_pending();
    const Rect after = bar.part(Role::PageAfter).rect();
    tap(form, { (after.left + after.right) / 2, after.bottom - 4 });
    // A press below the thumb adds one page of 10.
    EXPECT_EQ(bar.value(), 10);
    const Rect before = bar.part(Role::PageBefore).rect();
    tap(form, { (before.left + before.right) / 2, before.top + 2 });
    EXPECT_EQ(bar.value(), 0);
    tap(form, centre_of(bar.part(Role::MinArrow)));
    // A step down from 0 stays at the minimum.
    EXPECT_EQ(bar.value(), 0);
}
