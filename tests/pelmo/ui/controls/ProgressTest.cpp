// Progress bars: dragging asks for a value without moving the bar; the
// application's set_value moves it; every orientation fills from its side.

#include "ControlTestSupport.h"

#include "pelmo/ui/ControlProgress.h"

using namespace control_test;
using platform::Point;
using platform::Rect;

TEST(Progress, DraggingRequestsValuesButOnlySetValueMovesTheBar)
{
    RecordingForm form(u"FormValues");
    ControlProgress bar(form, u"pbLeft");
    run_pending();
    const Rect r = bar.rect();
    // TrackSize 24: the thumb's centre runs from x + 12 to x + w - 12.
    const Point quarter { r.left + 12 + (r.width() - 24) / 4, r.top + 12 };
    const Point three_quarters { r.left + 12 + (r.width() - 24) * 3 / 4, r.top + 12 };
    platform::inject_pointer_down(on_screen(form, quarter));
    platform::inject_pointer_move(on_screen(form, three_quarters));
    platform::inject_pointer_up(on_screen(form, three_quarters));
    platform::inject_pointer_move(on_screen(form, { 400, 400 }));
    run_pending();
    ASSERT_EQ(form.events.values.size(), 2u);
    EXPECT_NEAR(form.events.values[0].second, 0.25, 0.01);
    EXPECT_NEAR(form.events.values[1].second, 0.75, 0.01);
    EXPECT_EQ(bar.value(), 0.0);
    EXPECT_TRUE(form.events.pressed_changed.empty());
    // Nothing filled yet: the bar's middle shows the background picture.
    EXPECT_EQ(pixel(form, { r.left + r.width() / 2, r.top + 2 }), raised);

    bar.set_value(0.75);
    EXPECT_EQ(form.events.pressed_changed.size(), 1u);
    EXPECT_EQ(pixel(form, { r.left + r.width() / 2, r.top + 2 }), accent);
    bar.set_value(0.75);
    bar.set_value(7);
    EXPECT_EQ(bar.value(), 1.0);
    EXPECT_EQ(form.events.pressed_changed.size(), 2u);
}

TEST(Progress, EachOrientationFillsFromItsOwnSide)
{
    struct Case {
        const char16_t* name;
        Point filled; // a point that shows the fill at value 0.5 (offset from the bar)
        Point unfilled; // and one that does not
    };
    const Case cases[] = {
        { u"pbLeft", { 40, 2 }, { 400, 2 } },
        { u"pbRight", { 400, 2 }, { 40, 2 } },
        { u"pbDown", { 2, 20 }, { 2, 180 } },
        { u"pbUp", { 2, 180 }, { 2, 20 } },
    };
    RecordingForm form(u"FormValues");
    for (const Case& c : cases) {
        SCOPED_TRACE(to_utf8(c.name));
        ControlProgress bar(form, c.name);
        bar.set_value(0.5);
        const Point at = bar.position();
        EXPECT_EQ(pixel(form, { at.x + c.filled.x, at.y + c.filled.y }), accent);
        EXPECT_EQ(pixel(form, { at.x + c.unfilled.x, at.y + c.unfilled.y }), raised);
        // The value under the thumb's centre is the value shown.
        const Rect thumb = bar.thumb_rect();
        EXPECT_NEAR(bar.value_at({ (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2 }), 0.5,
            0.02);
    }
}
