// The app stores' screenshots: the screenshot tour at the tall phone screen
// in English, and three of its pictures copied under the names the AppStream
// data gives them (packaging/desktop/tonaro.metainfo.xml.in) into
// TONARO_STORE_SHOTS_DIR, from where they are installed with the program.

#include "tests/app/screenshots/ScreenTour.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace tonaro::testing;

TEST(StoreScreenshots, TheTallPhoneScreenInEnglish)
{
    const char* out = std::getenv("TONARO_STORE_SHOTS_DIR");
    ASSERT_TRUE(out && *out) << "TONARO_STORE_SHOTS_DIR names the folder to fill";
    const ScreenVariant variant { "720x1440", "pocketpc", "English" };
    run_screen_tour(variant, Tour::Everything);
    const std::filesystem::path shots = shots_folder();
    std::filesystem::create_directories(out);
    const struct {
        const char* stage;
        const char* file;
    } chosen[]
        = { { "1-file", "browse.png" }, { "3-exact-start", "fine-tune.png" }, { "6-save", "save.png" } };
    for (const auto& c : chosen) {
        const std::filesystem::path from
            = shots / ("720x1440-pocketpc-English-" + std::string(c.stage) + ".png");
        ASSERT_TRUE(std::filesystem::is_regular_file(from)) << from;
        std::filesystem::copy_file(from, std::filesystem::path(out) / c.file,
            std::filesystem::copy_options::overwrite_existing);
    }
}
