// gallery: every control of the framework on one form of the emulated
// screen. On a display, try them by hand (Esc or the close box ends it);
// headless (SDL_VIDEODRIVER=offscreen) it tours the controls and writes a
// screenshot of each state.
//
//   gallery [SCREENSHOT_FOLDER]    (default: build/screenshots)
//
// The edition and the screen come from TONARO_EDITION and TONARO_SCREEN.

#include <cstdio>
#include <filesystem>
#include <string>

#include "pelmo/platform/window/Screen.h"
#include "pelmo/system/DeviceFacts.h"
#include "pelmo/system/Text.h"
#include "pelmo/ui/Application.h"
#include "pelmo/ui/BasicControls.h"
#include "tools/gallery/GalleryForm.h"
#include "tools/gallery/GalleryTour.h"

using namespace pelmo;

int main(int argc, char** argv)
{
    if (!platform::open_screen()) {
        std::fprintf(stderr, "gallery: no screen (try SDL_VIDEODRIVER=offscreen)\n");
        return 1;
    }
    Application application(nullptr);
    register_basic_controls();
    const ScreenSize screen = screen_size();
    Properties skin(from_utf8(GALLERY_SKIN), { screen.width, screen.height });
    if (!skin.check_version(u"Tonaro_1.00", { screen.width, screen.height })) {
        std::fprintf(stderr, "gallery: the skin %s does not fit this screen\n", GALLERY_SKIN);
        return 1;
    }
    gallery::GalleryForm form(skin);
    if (!platform::screen_is_headless()) {
        form.do_modal();
        return 0;
    }
    const std::string folder = argc > 1 ? argv[1] : "build/screenshots";
    std::filesystem::create_directories(folder);
    const std::string prefix = std::string("gallery-") + (is_smartphone() ? "smartphone" : "pocketpc");
    return gallery::run_tour(form, folder, prefix) ? 0 : 1;
}
