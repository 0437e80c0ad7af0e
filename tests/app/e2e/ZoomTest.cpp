// TONARO_ZOOM draws the screen sharp: a 240 x 320 screen at zoom 2 is its
// layout at scale 2 with the scale-2 pictures and fonts (pixel for pixel
// what a 480 x 640 screen shows), not the scale-1 screen with its pixels
// doubled.

#include "tests/app/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "pelmo/skin/PngDecoder.h"

using namespace tonaro::testing;
namespace fs = std::filesystem;

namespace {

fs::path shot_of(const std::string& run)
{
    return program_folder_for_current_test().parent_path() / ("zoom-" + run + ".png");
}

// Each run is this test again in a child with its own environment; the
// child knows its run by TONARO_ZOOM_TEST_RUN and leaves the file stage's
// screen. True in the child.
bool shoot(const std::string& run, std::vector<std::string> environment)
{
    environment.push_back("TONARO_ZOOM_TEST_RUN=" + run);
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "a.wav" }, { Format::Pcm, 1.0, "b.wav" } }, {}, environment))
        return false;
    run_program({}, [](Session& s) {
        ASSERT_TRUE(wait_form(s, u"FormMain"));
        s.settle();
        s.paint_now();
        EXPECT_TRUE(s.save_screen(shot_of(std::getenv("TONARO_ZOOM_TEST_RUN")).string()));
    });
    return true;
}

std::optional<pelmo::PngImage> read_png(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return pelmo::decode_png(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}

TEST(Zoom, TwoDrawsTheLayoutAtTwiceItsScaleWithThatScalesPictures)
{
    if (shoot("zoomed", { "TONARO_SCREEN=240x320", "TONARO_ZOOM=2" }))
        return;
    if (shoot("direct", { "TONARO_SCREEN=480x640" }))
        return;
    if (shoot("plain", { "TONARO_SCREEN=240x320" }))
        return;
    const auto zoomed = read_png(shot_of("zoomed")), direct = read_png(shot_of("direct")),
               plain = read_png(shot_of("plain"));
    ASSERT_TRUE(zoomed && direct && plain);
    ASSERT_EQ(zoomed->width, 480u);
    ASSERT_EQ(zoomed->height, 640u);
    EXPECT_TRUE(zoomed->pixels == direct->pixels) << "zoom 2 of 240 x 320 shows what 480 x 640 shows";
    // And that is not the small screen enlarged.
    ASSERT_EQ(plain->width, 240u);
    size_t differing = 0;
    for (uint32_t y = 0; y < zoomed->height; ++y) {
        for (uint32_t x = 0; x < zoomed->width; ++x) {
            const uint8_t* big = &zoomed->pixels[(size_t(y) * zoomed->width + x) * 4];
            const uint8_t* small = &plain->pixels[(size_t(y / 2) * plain->width + x / 2) * 4];
            differing += !std::equal(big, big + 3, small);
        }
    }
    EXPECT_GT(differing, 1000u) << "the texts and edges are drawn at the larger scale";
}
