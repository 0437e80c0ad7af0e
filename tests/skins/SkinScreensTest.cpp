// The program's skins on every screen they are made for: they load and
// pass check_version, choose the scale, hold every form and control the
// program looks up with every property their controls read, lay them out
// without clipping or overlaps, fit every text in every language and keep
// its contrast. A screen no variant fits is refused.

#include "skins/support/LayoutChecks.h"
#include "skins/support/SkinFiles.h"

#include "pelmo/skin/Properties.h"
#include "pelmo/system/FatalError.h"
#include "pelmo/system/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

using namespace skin_check;

namespace {

void report_and_exit(std::u16string_view message, std::u16string_view place)
{
    std::fprintf(stderr, "fatal report: %s @ %s\n", pelmo::to_utf8(message).c_str(),
        pelmo::to_utf8(place).c_str());
    ::_exit(3);
}

struct ScreenCase {
    const char* name;
    Screen screen;
    friend void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }
};

const ScreenCase screens[] = {
    { "PocketPC_240x320", { 240, 320, false, 1 } },
    { "PocketPC_480x640", { 480, 640, false, 2 } },
    { "PocketPC_320x240", { 320, 240, false, 1 } },
    { "PocketPC_640x480", { 640, 480, false, 2 } },
    { "PocketPC_240x240", { 240, 240, false, 1 } },
    { "PocketPC_480x480", { 480, 480, false, 2 } },
    { "Smartphone_176x220", { 176, 220, true, 1 } },
    { "Smartphone_240x320", { 240, 320, true, 1 } },
    { "Smartphone_352x440", { 352, 440, true, 2 } },
    { "Smartphone_480x640", { 480, 640, true, 2 } },
    // Phones, upright and turned.
    { "PocketPC_720x1320", { 720, 1320, false, 2 } },
    { "PocketPC_1320x720", { 1320, 720, false, 2 } },
    { "PocketPC_720x1440", { 720, 1440, false, 2 } },
    { "PocketPC_1440x720", { 1440, 720, false, 2 } },
    { "PocketPC_1080x2340", { 1080, 2340, false, 3 } },
    { "PocketPC_2340x1080", { 2340, 1080, false, 3 } },
};

class SkinScreens : public ::testing::TestWithParam<ScreenCase> {
protected:
    static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Each screen in a process of its own: the device edition is fixed at its
// first use, and a control the skin lacks ends the process (the fatal box
// turns that into exit code 3 with the report on stderr).
TEST_P(SkinScreens, EveryFormFitsAndReadsWhole)
{
    const Screen screen = GetParam().screen;
    EXPECT_EXIT(
        {
            ::setenv("TONARO_EDITION", screen.smartphone ? "smartphone" : "pocketpc", 1);
            pelmo::set_fatal_error_box(report_and_exit);
            std::vector<std::string> problems = check_screen(screen);
            for (const std::string& p : problems)
                std::fprintf(stderr, "%s\n", p.c_str());
            std::fflush(stderr);
            ::_exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Variants, SkinScreens, ::testing::ValuesIn(screens),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// A screen smaller than every variant, a wrong version and a wrong device
// edition are all refused.
TEST(SkinScreens, RefusesWhatNoVariantServes)
{
    for (const auto& file : { main_skin_file(), dialogs_skin_file() }) {
        SCOPED_TRACE(file.string());
        pelmo::Properties skin(device(file), { 480, 640 });
        ASSERT_TRUE(skin.is_valid());
        EXPECT_TRUE(skin.check_version(u"Tonaro_1.00", { 480, 640 }));
        EXPECT_FALSE(skin.check_version(u"Tonaro_1.00", { 160, 160 }));
        EXPECT_FALSE(skin.check_version(u"Tonaro_1.00", { 320, 200 }));
        EXPECT_FALSE(skin.check_version(u"Tonaro_1.01", { 240, 320 }));
        EXPECT_FALSE(skin.check_version(u"", { 170, 400 }));
        pelmo::Properties tiny(device(file), { 160, 160 });
        EXPECT_EQ(tiny.scale(), 1);
    }
}

}
