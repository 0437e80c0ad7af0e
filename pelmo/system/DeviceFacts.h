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

// The area a normal form may occupy, leaving room for the top and bottom bars.
WorkArea default_work_area(int screen_width, int screen_height);
WorkArea default_work_area_for_edition(bool smartphone, int screen_width, int screen_height);

}
