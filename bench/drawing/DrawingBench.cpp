// Times a full-screen (480 x 640) repaint with skin pictures and text: a
// scale-2 background, tiled and stretched nine-part frames, a masked and an
// alpha picture, and a screen of text lines. The peer is the floor of any
// repaint, one memcpy of the whole screen; the ratio to it and the 4 ms
// budget are printed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/platform/drawing/BmpBytes.h"
#include "pelmo/skin/Font.h"
#include "pelmo/skin/Picture.h"
#include "pelmo/system/Paths.h"

using namespace pelmo;
using platform::Bitmap;
using platform::DeviceContext;

namespace {

constexpr int screen_width = 480, screen_height = 640;
constexpr double budget_ms = 4.0;

// Runs work once untimed to warm the caches, then 41 timed times, and returns the middle time;
// runs must be at least 1.
double median_ms(const std::function<void()>& work, int runs = 41)
{
    std::vector<double> times;
    work(); // warm the caches
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    // With 41 runs, runs / 2 is 20, so the element placed at index 20 is the 21st smallest, the
    // true median because the count is odd.
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[size_t(runs / 2)];
}

void write_bmp(const std::filesystem::path& path, int width, int height,
    std::function<uint32_t(int, int)> colour)
{
    tonaro::testing::BmpSpec spec;
    spec.width = width;
    spec.height = height;
    spec.value = std::move(colour);
    tonaro::testing::write_bytes(path.string(), tonaro::testing::bmp_bytes(spec));
}

// Sets the nine-part points of a size × size picture: for frame at 16 with border 4 the corners
// are 4 × 4 and the middle 8 × 8; for panel at 9 with border 4 the middle is the single pixel (4,
// 4).
Picture framed(Picture p, int border, int size)
{
    p.set_p1({ 0, 0 });
    p.set_p2({ border, border });
    p.set_p3({ size - border, size - border });
    p.set_p4({ size, size });
    return p;
}

}

int main()
{
    // The process id in the name keeps two runs at the same time out of each other's folder; the
    // folder is removed at the end.
    const auto folder
        = std::filesystem::temp_directory_path() / ("tonaro-bench-drawing-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // Red comes from x * 7 and green from y * 5, each kept to its low 8 bits, with blue fixed at
    // 0x40, so neighbouring pixels differ.
    auto gradient
        = [](int x, int y) { return uint32_t(((x * 7) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | 0x40); };
    write_bmp(folder / "background.bmp", 240, 320, gradient);
    write_bmp(folder / "frame.bmp", 16, 16, gradient);
    write_bmp(folder / "panel.bmp", 9, 9,
        [](int x, int y) { return x == 4 && y == 4 ? 0x336699u : 0x112233u; });
    write_bmp(folder / "icon.bmp", 64, 64, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0x804020u; });
    write_bmp(folder / "icon_1.bmp", 64, 64, [](int x, int y) { return (x + y) % 2 ? 0u : 0xFFFFFFu; });
    write_bmp(folder / "glass.bmp", 32, 32, gradient);
    // The value rises by 8 per column: 0 at x 0, 248 at x 31.
    write_bmp(folder / "glass_8.bmp", 32, 32, [](int x, int) {
        uint32_t a = uint32_t(x * 8);
        return a << 16 | a << 8 | a;
    });
    const std::u16string archive = device_path((folder / "bench.skin").string());

    Picture background, frame, panel, icon, glass;
    background.load(archive, u"background", false, 2);
    // The 240 × 320 picture is loaded at scale 2, which makes 480 × 640; p3 and p4 are set to that
    // full screen size.
    background.set_p3({ screen_width, screen_height });
    background.set_p4({ screen_width, screen_height });
    frame.load(archive, u"frame", false, 1);
    panel.load(archive, u"panel", false, 1);
    icon.load(archive, u"icon", true, 1);
    glass.load(archive, u"glass", true, 1);
    if (!background.is_loaded() || !frame.is_loaded() || !panel.is_loaded() || !icon.is_loaded()
        || !glass.is_loaded()) {
        std::fprintf(stderr, "bench_drawing: the bench images did not load\n");
        return 1;
    }
    // The stretched case is a copy of tiled with only the stretch flag changed, so the two frame
    // cases differ in that alone.
    Picture tiled = framed(frame, 4, 16);
    Picture stretched = tiled;
    stretched.set_stretch(true);
    Picture solid = framed(panel, 4, 9);

    Bitmap screen(screen_width, screen_height);
    DeviceContext dc(&screen);
    const platform::Point origin { 0, 0 };
    const platform::Size whole { screen_width, screen_height };
    Bitmap copy(screen_width, screen_height);

    Font font { FontSpec {} };
    std::vector<std::u16string> lines;
    for (int i = 0; i < 30; ++i)
        lines.push_back(
            u"Ring tone number " + std::u16string(1, char16_t(u'A' + i % 26)) + u" - a_song_title.mp3");

    struct Case {
        const char* name;
        std::function<void()> work;
    };
    // The memcpy case must stay first: its median becomes the floor that every later ratio divides
    // by.
    const Case cases[] = {
        { "memcpy of the screen (peer floor)",
            [&] { std::memcpy(copy.row(0), screen.row(0), size_t(screen_width) * screen_height * 4); } },
        { "background, scale 2, whole screen", [&] { background.draw(dc, origin, whole); } },
        { "nine-part frame, tiled 8x8 middle", [&] { tiled.draw(dc, origin, whole); } },
        { "nine-part frame, stretched", [&] { stretched.draw(dc, origin, whole); } },
        { "nine-part panel, one-pixel middle", [&] { solid.draw(dc, origin, whole); } },
        { "masked picture (OR + AND), stretched", [&] { icon.draw(dc, origin, whole); } },
        { "alpha picture, stretched", [&] { glass.draw(dc, origin, whole); } },
        { "one caption, centred",
            [&] {
                font.draw_text(dc, SkinColor {}, u"Mark the start", { 0, 0 }, { 480, 40 }, 1, 1);
            } },
        { "30 text lines with ellipsis",
            [&] {
                // Thirty rows 21 pixels apart take 630 of the 640 rows; the 200-pixel box with the
                // final true is the ellipsis case, unlike the 470-pixel box below.
                for (int i = 0; i < 30; ++i)
                    font.draw_text(dc, SkinColor {}, lines[size_t(i)], { 4, i * 21 }, { 200, 21 }, 0, 1,
                        true);
            } },
        { "typical repaint: background + 30 lines",
            [&] {
                background.draw(dc, origin, whole);
                for (int i = 0; i < 30; ++i)
                    font.draw_text(dc, SkinColor {}, lines[size_t(i)], { 4, i * 21 }, { 470, 21 }, 0, 1);
            } },
    };
    double floor_ms = 0;
    std::printf("%-42s %10s %8s %8s\n", "480x640 drawing", "median ms", "x floor", "budget");
    for (const auto& c : cases) {
        double ms = median_ms(c.work);
        // floor_ms is set only while it is still 0, which in practice means it comes from the
        // first case.
        if (floor_ms == 0)
            floor_ms = ms;
        // A case is marked OVER when its median exceeds the 4 ms budget, whatever its ratio to the
        // floor.
        std::printf("%-42s %10.3f %8.1f %8s\n", c.name, ms, ms / floor_ms, ms <= budget_ms ? "ok" : "OVER");
    }
    std::filesystem::remove_all(folder);
    return 0;
}
