/*
 * Checks that parse_time accepts plain seconds with an optional fraction and colon-separated
 * minutes or hours, giving the total in seconds, and that it returns an empty optional for
 * anything else instead of guessing.
 */
#include "cli/TimeArgument.h"

#include <gtest/gtest.h>

namespace tonaro {
namespace {

TEST(TimeArgument, ParsesSecondsAndMinutes)
{
    const std::pair<const char*, double> valid[] = {
        { "0", 0 },
        { "12", 12 },
        { "12.5", 12.5 },
        { ".5", 0.5 },
        { "1:02.5", 62.5 },
        { "0:59", 59 },
        { "10:00", 600 },
        { "1:00:02", 3602 },
    };
    for (const auto& [text, seconds] : valid) {
        std::optional<double> t = parse_time(text);
        ASSERT_TRUE(t.has_value()) << text;
        EXPECT_DOUBLE_EQ(*t, seconds) << text;
    }
    // Among the refusals: a sixtieth second in a minute, more than three fields, an exponent,
    // trailing text and a leading space.
    for (const char* text :
        { "", "-1", "1:", ":5", "1:60", "1:2:3:4", "abc", "1.2.3", "1:02.5x", "1e3", " 1" })
        EXPECT_FALSE(parse_time(text).has_value()) << '"' << text << '"';
}

}
}
