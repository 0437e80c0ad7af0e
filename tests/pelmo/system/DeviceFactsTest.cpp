#include "pelmo/system/DeviceFacts.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace pelmo;

TEST(DeviceFacts, DefaultWorkAreaOnBothEditions)
{
    struct Case {
        bool smartphone;
        int width, height;
        WorkArea expected;
    };
    const Case cases[] = {
        { false, 240, 320, { 0, 26, 240, 268 } },
        { false, 480, 640, { 0, 52, 480, 536 } },
        { false, 479, 640, { 0, 26, 479, 588 } },
        { true, 176, 220, { 0, 20, 176, 180 } },
        { true, 240, 320, { 0, 27, 240, 266 } },
        { true, 320, 240, { 0, 27, 320, 186 } },
        { true, 352, 416, { 0, 40, 352, 336 } },
        { true, 480, 640, { 0, 54, 480, 532 } },
        { true, 800, 480, { 0, 54, 800, 372 } },
        { true, 300, 400, { 0, 0, 300, 400 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(default_work_area_for_edition(c.smartphone, c.width, c.height), c.expected)
            << c.smartphone << " " << c.width << "x" << c.height;
    }
}

TEST(DeviceFacts, EditionAndScreenFromTheEnvironment)
{
    setenv("TONARO_EDITION", "SmartPhone", 1);
    EXPECT_TRUE(is_smartphone());
    EXPECT_EQ(default_work_area(176, 220), (WorkArea { 0, 20, 176, 180 }));

    setenv("TONARO_SCREEN", "240x320", 1);
    EXPECT_EQ(screen_size(), (ScreenSize { 240, 320 }));
    setenv("TONARO_SCREEN", "huge", 1);
    EXPECT_EQ(screen_size(), (ScreenSize { 480, 640 }));
    unsetenv("TONARO_SCREEN");
    EXPECT_EQ(screen_size(), (ScreenSize { 480, 640 }));
}
