/*
 * Answers device questions from the TONARO_EDITION, TONARO_SCREEN and TONARO_ZOOM environment
 * variables. Run-time overrides for screen size and pixel zoom are held in atomics so that other
 * threads can read them. Invalid values fall back to defaults without a word, while
 * check_device_settings reports the same cases as warnings or a refusal. The work area comes from
 * the edition, the screen's pixel scale and the pixel zoom.
 */
#include "pelmo/system/DeviceFacts.h"

#include "pelmo/system/Log.h"
#include "pelmo/system/Text.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pelmo {

namespace {

std::string environment(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    // An unset variable and an empty one both give the fallback.
    return value && *value ? std::string(value) : std::string(fallback);
}

// A size set at run time, packed as width << 16 | height; 0 for none.
std::atomic<uint32_t> g_screen_override { 0 };
std::atomic<int> g_pixel_zoom { 1 };

}

bool is_smartphone()
{
    // Read once and cached, so a later change to TONARO_EDITION is not seen here.
    static const bool smartphone = [] {
        // The platform-type text, at most 200 characters.
        std::u16string platform = from_utf8(environment("TONARO_EDITION", "pocketpc").substr(0, 200));
        log() << u"static_capability_is_smartphone=" << platform << u"\n";
        return equals_ignoring_case(platform, u"smartphone");
    }();
    return smartphone;
}

namespace {

// "WIDTHxHEIGHT" within 64 to 4096 each; none otherwise.
bool parse_screen(const std::string& text, ScreenSize& size)
{
    int width = 0, height = 0;
    char trailing = 0;
    // The trailing %c makes any extra text count as a third conversion, so 480x640 parses but
    // 480x640p does not.
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &trailing) != 2 || width < 64 || height < 64
        || width > 4096 || height > 4096)
        return false;
    size = { width, height };
    return true;
}

bool parse_zoom(const std::string& text, int& zoom)
{
    int value = 0;
    char trailing = 0;
    if (std::sscanf(text.c_str(), "%d%c", &value, &trailing) != 1 || value < 1 || value > 8)
        return false;
    zoom = value;
    return true;
}

}

ScreenSize screen_size()
{
    // A rotation's override wins; otherwise an unparsable or "auto" TONARO_SCREEN leaves the
    // 480x640 default.
    if (uint32_t packed = g_screen_override.load())
        return { int(packed >> 16), int(packed & 0xFFFF) };
    ScreenSize size { 480, 640 };
    parse_screen(environment("TONARO_SCREEN", "480x640"), size);
    return size;
}

DeviceSettingsCheck check_device_settings()
{
    DeviceSettingsCheck check;
    const std::string screen = environment("TONARO_SCREEN", "480x640");
    ScreenSize size;
    if (screen == "auto") {
        // The display's own size, seen when the screen opens.
    } else if (!parse_screen(screen, size)) {
        check.warnings.push_back(
            "TONARO_SCREEN=" + screen + " is not a screen size such as 480x640; 480x640 is used");
    } else {
        const ScreenSize s = smallest_screen;
        // Either orientation counts, so 220x176 fits the 176x220 minimum.
        const bool fits = (size.width >= s.width && size.height >= s.height)
            || (size.width >= s.height && size.height >= s.width);
        if (!fits)
            check.refusal = "TONARO_SCREEN=" + screen
                + " is smaller than the smallest screen Tonaro has a layout for (" + std::to_string(s.width)
                + "x" + std::to_string(s.height) + ")";
    }
    const std::string zoom = environment("TONARO_ZOOM", "1");
    int zoom_value = 1;
    if (!parse_zoom(zoom, zoom_value))
        check.warnings.push_back("TONARO_ZOOM=" + zoom + " is not a whole number from 1 to 8; 1 is used");
    const std::string edition = environment("TONARO_EDITION", "pocketpc");
    const std::u16string wide = from_utf8(edition.substr(0, 200));
    if (!equals_ignoring_case(wide, u"pocketpc") && !equals_ignoring_case(wide, u"smartphone"))
        check.warnings.push_back(
            "TONARO_EDITION=" + edition + " is neither pocketpc nor smartphone; pocketpc is used");
    return check;
}

void set_screen_size(ScreenSize size)
{
    // Width goes in the high 16 bits and height in the low; a 0 x 0 size packs to 0, which
    // screen_size treats as no override.
    g_screen_override.store(uint32_t(size.width) << 16 | uint32_t(size.height & 0xFFFF));
}

int screen_zoom()
{
    int zoom = 1;
    parse_zoom(environment("TONARO_ZOOM", "1"), zoom);
    return zoom;
}

ScreenRequest screen_request()
{
    const std::string text = environment("TONARO_SCREEN", "");
    // An empty value reads as unset, since the fallback here is empty.
    return text.empty() ? ScreenRequest::Unset : text == "auto" ? ScreenRequest::Auto : ScreenRequest::Given;
}

bool is_phone_sized(ScreenSize usable_area)
{
    return usable_area.width > 0 && usable_area.height > usable_area.width && usable_area.width <= 1080;
}

int screen_pixel_scale(int width, int height)
{
    if (width < 480)
        return 1;
    // Example: 480x640 gives 480/360 = 1, raised to 2; 1080x2340 gives 3; 1440x2560 gives 4;
    // anything narrower than 480 stays 1.
    return std::clamp(std::min(width, height) / 360, 2, 4);
}

int pixel_zoom() { return g_pixel_zoom.load(); }

void set_pixel_zoom(int zoom) { g_pixel_zoom.store(std::clamp(zoom, 1, 8)); }

WorkArea default_work_area_for_edition(bool smartphone, int width, int height)
{
    int top = 0;
    if (smartphone) {
        // Smartphone bar heights are fixed for each listed screen width; any other width gets no
        // bars.
        switch (width) {
        case 176:
            top = 20;
            break;
        case 240:
        case 320:
        case 400:
            top = 27;
            break;
        case 352:
            top = 40;
            break;
        case 480:
        case 640:
        case 800:
            top = 54;
            break;
        default:
            top = 0;
        }
    } else {
        // Pocket PC bars scale with the screen: 480x640 gives top 26 * 2 = 52 and the work area
        // {0, 52, 480, 536}.
        top = 26 * screen_pixel_scale(width, height);
    }
    // The bottom bar is as tall as the top one, hence 2 * top.
    return { 0, top, width, height - 2 * top };
}

WorkArea default_work_area(int width, int height)
{
    // A zoomed screen is the unzoomed one drawn at more pixels.
    const int zoom = pixel_zoom();
    // Example: zoom 2 on 960x1280 works out 480x640, giving {0, 52, 480, 536}, then doubles it to
    // {0, 104, 960, 1072}; a size the zoom does not divide is taken unzoomed.
    if (zoom > 1 && width % zoom == 0 && height % zoom == 0) {
        WorkArea area = default_work_area_for_edition(is_smartphone(), width / zoom, height / zoom);
        return { area.x * zoom, area.y * zoom, area.width * zoom, area.height * zoom };
    }
    return default_work_area_for_edition(is_smartphone(), width, height);
}

}
