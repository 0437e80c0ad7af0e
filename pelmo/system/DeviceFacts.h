#pragma once
// Facts about the emulated device: its edition (TONARO_EDITION: "pocketpc",
// the default, or "smartphone") and its screen (TONARO_SCREEN, "480x640").

#include <string>
#include <vector>

namespace pelmo {

struct WorkArea {
    int x { 0 }, y { 0 }, width { 0 }, height { 0 };
    bool operator==(const WorkArea&) const = default;
};

struct ScreenSize {
    int width { 0 }, height { 0 };
    bool operator==(const ScreenSize&) const = default;
};

bool is_smartphone();
ScreenSize screen_size();
// The screen changed size at run time (a rotation): screen_size() answers
// this from now on. Any thread may read while the user-interface thread sets.
void set_screen_size(ScreenSize size);
// Window zoom of the emulated screen (TONARO_ZOOM, default 1).
int screen_zoom();
// What is wrong with the device settings of the environment, each said in
// one line (without its line feed) for the user: a value that is no value
// of its variable (its default is used), and a screen smaller than any
// layout (`refusal`: the program cannot run on it).
struct DeviceSettingsCheck {
    std::vector<std::string> warnings;
    std::string refusal;
};
DeviceSettingsCheck check_device_settings();
// The smallest screen a layout is made for.
inline constexpr ScreenSize smallest_screen { 176, 220 };

// TONARO_SCREEN=auto asks for the display's own size; unset, the display
// decides (auto on a phone-sized display, else 480 x 640).
enum class ScreenRequest { Unset, Auto, Given };
ScreenRequest screen_request();
// A display is phone-sized when its usable area is portrait and at most
// 1080 pixels wide.
bool is_phone_sized(ScreenSize usable_area);
// The pixels per design pixel of a screen without zoom: 1 below 480 across,
// else 2, and 3 or 4 on phone and tablet panels (360 design pixels and more
// per scale on the short side): 720 x 1440 is 2, 1080 x 2340 is 3.
int screen_pixel_scale(int screen_width, int screen_height);
// The zoom the screen is drawn at in its own pixels (TONARO_ZOOM drawn
// sharp): the bars and the work area grow by it. 1 until set.
int pixel_zoom();
void set_pixel_zoom(int zoom);

// The area a normal form may occupy, leaving room for the top and bottom bars.
WorkArea default_work_area(int screen_width, int screen_height);
WorkArea default_work_area_for_edition(bool smartphone, int screen_width, int screen_height);

}
