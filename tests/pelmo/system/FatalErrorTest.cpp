/*
 * Runs fatal_error in death-test children and checks that it exits with code 0, prints its line on
 * stderr, logs that same line when logging is switched on, and calls the box installed before it.
 */
#include "pelmo/system/FatalError.h"
#include "LogReader.h"
#include "pelmo/system/Registry.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

using namespace pelmo;

TEST(FatalErrorDeathTest, WritesGluckLineAndExitsWithZero)
{
    tonaro::testing::TestFolder folder;
    write_dword(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Log", 1);
    EXPECT_EXIT(fatal_error(u"x", u"y"), ::testing::ExitedWithCode(0), "^Gluck: x @ y\n$");
    // The child logged before it ended.
    auto lines = tonaro::testing::read_log_file().lines;
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), u"Gluck: x @ y");
}

namespace {
// Prints only the two lengths, so the parent can match them on stderr: "message" and "place" give
// 7 and 5.
void record_box(std::u16string_view message, std::u16string_view place)
{
    fprintf(stderr, "box shown: %zu %zu\n", message.size(), place.size());
}
}

TEST(FatalErrorDeathTest, ShowsTheInstalledBox)
{
    EXPECT_EXIT(
        {
            set_fatal_error_box(record_box);
            fatal_error(u"message", u"place");
        },
        ::testing::ExitedWithCode(0), "box shown: 7 5");
}
