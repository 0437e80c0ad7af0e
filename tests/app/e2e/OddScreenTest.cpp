// A screen the skin has no layout for: the nearest layout stands in the
// middle of the work area, on the skin's own background, in both editions.

#include "tests/app/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"

using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;

namespace {

// The default skin's background.
constexpr uint32_t skin_background = 0x101418;

void the_layout_stands_in_the_middle(Session& s)
{
    s.settle();
    s.paint_now();
    const pelmo::Rect form = s.ui([&] { return get_window_rect(s.form().window()); });
    const pelmo::Rect work = s.ui([] { return screen_work_area(); });
    // The layout is smaller than the work area and centred in it.
    EXPECT_LT(form.width(), work.width());
    EXPECT_NEAR(form.left - work.left, work.right - form.right, 1);
    EXPECT_NEAR(form.top - work.top, work.bottom - form.bottom, 1);
    // Around it: the skin's background, nothing else.
    for (const pelmo::Point p :
        { pelmo::Point { work.left + 1, work.top + 1 }, pelmo::Point { work.right - 2, work.bottom - 2 },
            pelmo::Point { work.left + 1, work.bottom - 2 },
            pelmo::Point { form.right + (work.right - form.right) / 2, form.top + form.height() / 2 } }) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        EXPECT_EQ(s.pixel(p.x, p.y) & 0xFFFFFF, skin_background);
    }
}

}

TEST(OddScreen, ANearestLayoutStandsInTheMiddleOnTheSkinsBackground)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "a.wav" } }, {}, { "TONARO_SCREEN=300x500" }))
        return;
    run_program({}, the_layout_stands_in_the_middle);
}

TEST(OddScreen, ANearestLayoutStandsInTheMiddleOnASmartphone)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "a.wav" } }, {},
            { "TONARO_SCREEN=300x500", "TONARO_EDITION=smartphone" }))
        return;
    run_program({}, the_layout_stands_in_the_middle);
}
