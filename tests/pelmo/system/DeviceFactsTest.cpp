#include "pelmo/system/DeviceFacts.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace pelmo;

namespace {

// Sets one environment variable (or removes it, given nullptr) for a scope
// and puts back what was there before.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value)
        : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

std::optional<std::string> environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

}

TEST(DeviceFacts, DefaultWorkAreaOnBothEditions)
{
    // A normal form gets the whole width, between the top bar and the bottom
    // bar (menu or soft keys), which are equally tall. Pocket PC bars are 26
    // pixels on screens narrower than 480 and 52 from 480 on; Smartphone
    // bars go by the screen width: 20 at 176, 27 at 240, 320 and 400, 40 at
    // 352, 54 at 480, 640 and 800, and there are none at any other width.
    // From 480 on, Pocket PC bars grow with a phone's scale: 78 at 1080.
    struct Screen {
        bool smartphone;
        int width, height;
        int bar; // of the rule above
    };
    const Screen screens[] = {
        { false, 240, 320, 26 },
        { false, 320, 240, 26 },
        { false, 479, 640, 26 },
        { false, 480, 640, 52 },
        { false, 640, 480, 52 },
        // Phones: 26 per scale, the scale from the short side (360 each).
        { false, 720, 1440, 52 },
        { false, 1440, 720, 52 },
        { false, 1080, 2340, 78 },
        { false, 2340, 1080, 78 },
        { false, 1440, 2960, 104 },
        { true, 176, 220, 20 },
        { true, 240, 320, 27 },
        { true, 320, 240, 27 },
        { true, 400, 240, 27 },
        { true, 352, 416, 40 },
        { true, 480, 640, 54 },
        { true, 640, 480, 54 },
        { true, 800, 480, 54 },
        { true, 300, 400, 0 },
        { true, 241, 320, 0 },
    };
    for (const Screen& s : screens) {
        const WorkArea below_top_above_bottom { 0, s.bar, s.width, s.height - s.bar - s.bar };
        EXPECT_EQ(default_work_area_for_edition(s.smartphone, s.width, s.height), below_top_above_bottom)
            << (s.smartphone ? "Smartphone " : "Pocket PC ") << s.width << "x" << s.height;
    }
    // Worked by hand: a 240 x 320 Pocket PC leaves 320 - 2 * 26 = 268 rows
    // from row 26; a 176 x 220 Smartphone 220 - 2 * 20 = 180 from row 20.
    EXPECT_EQ(default_work_area_for_edition(false, 240, 320), (WorkArea { 0, 26, 240, 268 }));
    EXPECT_EQ(default_work_area_for_edition(true, 176, 220), (WorkArea { 0, 20, 176, 180 }));
}

TEST(DeviceFacts, EditionAndScreenFromTheEnvironment)
{
    const std::optional<std::string> edition_before = environment("TONARO_EDITION");
    const std::optional<std::string> screen_before = environment("TONARO_SCREEN");
    {
        // The edition is read once per process, whatever its letter case.
        ScopedEnvironment edition("TONARO_EDITION", "SmartPhone");
        EXPECT_TRUE(is_smartphone());
        EXPECT_EQ(default_work_area(176, 220), (WorkArea { 0, 20, 176, 180 }));
    }
    struct Case {
        const char* screen; // nullptr: not set
        ScreenSize expected;
    } cases[] = {
        { "240x320", { 240, 320 } },
        { "huge", { 480, 640 } },
        { nullptr, { 480, 640 } },
    };
    for (const Case& c : cases) {
        ScopedEnvironment screen("TONARO_SCREEN", c.screen);
        EXPECT_EQ(screen_size(), c.expected) << (c.screen ? c.screen : "not set");
    }
    EXPECT_EQ(environment("TONARO_EDITION"), edition_before);
    EXPECT_EQ(environment("TONARO_SCREEN"), screen_before);
}

TEST(DeviceFacts, PhoneSizedDisplaysAndTheirScale)
{
    struct Case {
        ScreenSize usable;
        bool phone;
        int scale;
    } cases[] = {
        { { 720, 1440 }, true, 2 },
        { { 720, 1320 }, true, 2 },
        { { 1080, 2340 }, true, 3 },
        { { 1081, 2340 }, false, 3 }, // wider than a phone
        { { 1440, 720 }, false, 2 }, // a phone turned is a landscape display
        { { 1920, 1080 }, false, 3 },
        { { 800, 800 }, false, 2 }, // square is not portrait
        { { 480, 640 }, true, 2 },
        { { 240, 320 }, true, 1 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_phone_sized(c.usable), c.phone) << c.usable.width << "x" << c.usable.height;
        EXPECT_EQ(screen_pixel_scale(c.usable.width, c.usable.height), c.scale)
            << c.usable.width << "x" << c.usable.height;
    }
}

TEST(DeviceFacts, TheScreenRequestAndAutoBeforeTheDisplayIsSeen)
{
    const struct {
        const char* value;
        ScreenRequest request;
    } cases[] = { { nullptr, ScreenRequest::Unset }, { "auto", ScreenRequest::Auto },
        { "720x1440", ScreenRequest::Given } };
    for (const auto& c : cases) {
        ScopedEnvironment screen("TONARO_SCREEN", c.value);
        EXPECT_EQ(screen_request(), c.request) << (c.value ? c.value : "not set");
    }
    ScopedEnvironment screen("TONARO_SCREEN", "auto");
    EXPECT_EQ(screen_size(), (ScreenSize { 480, 640 })) << "until the screen has seen the display";
    const DeviceSettingsCheck check = check_device_settings();
    EXPECT_TRUE(check.refusal.empty()) << check.refusal;
    for (const std::string& warning : check.warnings)
        EXPECT_EQ(warning.find("TONARO_SCREEN"), std::string::npos)
            << "auto is a value of its own: " << warning;
}

TEST(DeviceFacts, AZoomedScreenHasItsBarsZoomedToo)
{
    // The screen at zoom 2 is the unzoomed one in twice the pixels: its bars
    // (on either edition, whichever this process has) twice as tall.
    const bool smartphone = is_smartphone();
    const auto twice = [](WorkArea a) { return WorkArea { 2 * a.x, 2 * a.y, 2 * a.width, 2 * a.height }; };
    ASSERT_EQ(pixel_zoom(), 1);
    set_pixel_zoom(2);
    const WorkArea zoomed_small = default_work_area(480, 640);
    const WorkArea zoomed_large = default_work_area(960, 1280);
    set_pixel_zoom(1);
    EXPECT_EQ(zoomed_small, twice(default_work_area_for_edition(smartphone, 240, 320)));
    EXPECT_EQ(zoomed_large, twice(default_work_area_for_edition(smartphone, 480, 640)));
    EXPECT_NE(zoomed_large, default_work_area(960, 1280)) << "unzoomed, 960 x 1280 has bars of its own";
}
