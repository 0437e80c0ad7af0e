// The screenshot tool at work on one screen: the main form comes out as a
// PNG file of the screen's size that is not one flat colour.

#include "tests/app/screenshots/ScreenTour.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace tonaro::testing;

namespace {

uint32_t big_endian(const std::string& bytes, size_t at)
{
    return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16
        | uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]);
}

}

TEST(ScreenshotTool, WritesThePngOfTheMainForm)
{
    const std::filesystem::path out = program_folder_for_current_test().parent_path() / "smoke-shots";
    setenv("TONARO_SHOTS_DIR", out.c_str(), 1);
    const auto written = run_screen_tour({ "240x320", "pocketpc", "English" }, Tour::MainFormOnly);
    if (written.empty()) // the parent: the child ran the tour
        return;
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].filename(), "240x320-pocketpc-English-1-file.png");
    std::ifstream in(written[0], std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(big_endian(png, 16), 240u);
    EXPECT_EQ(big_endian(png, 20), 320u);
    // A screen of one colour compresses to almost nothing; a form with
    // its list and texts does not.
    EXPECT_GT(png.size(), 3000u);
}
