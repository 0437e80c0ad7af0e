// The times the stages show: tenths rounded once, clocks past a minute and
// an hour, and a selection whose three numbers agree.

#include "app/marking/TimeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tonaro;

TEST(TimeText, TimesAreTenthsOfASecondAsAClock)
{
    struct Case {
        double seconds;
        const char16_t* clock;
    };
    const Case cases[] = {
        { 0.0, u"0:00.0" },
        { 0.04, u"0:00.0" },
        { 0.05, u"0:00.1" },
        { 9.96, u"0:10.0" },
        { 42.34, u"0:42.3" },
        { 67.8, u"1:07.8" },
        { 599.95, u"10:00.0" },
        { 3723.44, u"1:02:03.4" },
        { -3.0, u"0:00.0" },
        { std::numeric_limits<double>::quiet_NaN(), u"0:00.0" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(clock_text(tenths_of(c.seconds)), c.clock) << c.seconds;
}

TEST(TimeText, ASelectionsLengthIsTheDifferenceOfItsShownTimes)
{
    EXPECT_EQ(selection_text(tenths_of(42.34), tenths_of(67.76), u"s"),
        u"0:42.3 \u2013 1:07.8 \u00b7 25.5 s");
    // 0.04 and 0.16 show as 0.0 and 0.2, so the length reads 0.2.
    EXPECT_EQ(selection_text(tenths_of(0.04), tenths_of(0.16), u"\u0441"),
        u"0:00.0 \u2013 0:00.2 \u00b7 0.2 \u0441");
    EXPECT_EQ(selection_text(tenths_of(12.0), -1, u"s"), u"0:12.0 \u2013");
    EXPECT_EQ(length_text(305, u""), u"30.5");
}
