// tonaro: the ring-tone maker in its emulated handheld screen.

#include "app/program/CommandLine.h"
#include "app/program/ExitSignals.h"
#include "app/program/ProgramEntry.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/system/DeviceFacts.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Headless on purpose (tests, screenshots), as opposed to no display found.
bool headless_wanted()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}

int main(int argc, char** argv)
{
    const tonaro::CommandLine command_line = tonaro::parse_command_line(argc, argv);
    switch (command_line.action) {
    case tonaro::CommandLine::Action::Help:
        std::fputs(tonaro::usage_text().c_str(), stdout);
        return 0;
    case tonaro::CommandLine::Action::Version:
        std::fputs(tonaro::version_text().c_str(), stdout);
        return 0;
    case tonaro::CommandLine::Action::Invalid:
        std::fprintf(stderr, "tonaro: %s\n%s", command_line.problem.c_str(), tonaro::usage_text().c_str());
        return 2;
    case tonaro::CommandLine::Action::Run:
        break;
    }
    // Device settings that make no sense are named, one line each; the
    // program goes on with the defaults, unless no layout fits the screen.
    const pelmo::DeviceSettingsCheck settings = pelmo::check_device_settings();
    for (const std::string& warning : settings.warnings)
        std::fprintf(stderr, "tonaro: %s\n", warning.c_str());
    if (!settings.refusal.empty()) {
        std::fprintf(stderr, "tonaro: %s\n", settings.refusal.c_str());
        return 1;
    }
    tonaro::ExitSignals::install();
    if (!pelmo::platform::open_screen() || (pelmo::platform::screen_is_headless() && !headless_wanted())) {
        std::fputs(
            "tonaro: no display to show the program on (set DISPLAY, or SDL_VIDEODRIVER=offscreen to run "
            "headless)\n",
            stderr);
        return 1;
    }
    const int code = tonaro::run_tonaro(command_line);
    tonaro::ExitSignals::uninstall();
    return code;
}
