// The forms' costs on a 480 x 640 screen, with a form of 30 tiles drawn as
// buttons are (a nine-part picture and a caption):
//   - opening the form from the skin (window, properties, 30 controls) and
//     its first paint, up to the composed screen;
//   - a full repaint of the form (back buffer and "Flicker" mode);
//   - a pen press on a tile to the composed screen showing it pressed.
// There is no peer tool for these; each figure is printed with its target.
//
//   bench_forms [rounds] [screen.png]   (default 200 rounds; headless unless
//                                        SDL_VIDEODRIVER says otherwise; the
//                                        PNG shows the form that was measured)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/skin/Properties.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Registry.h"
#include "pelmo/ui/Application.h"
#include "pelmo/ui/Form.h"

using namespace pelmo;
using namespace pelmo::platform;
using Clock = std::chrono::steady_clock;

namespace {

// A tile: the "Normal" or, while pressed, the "Pressed" picture, and its caption.
class Tile : public Control {
public:
    Tile(Container& owner, std::u16string_view name)
        : Control(owner, name)
    {
        m_normal = read_picture(u"Normal");
        m_pressed = read_picture(u"Pressed");
        m_font = read_font(u"Font");
        m_colour = read_color(u"Text", SkinColor {});
        m_text = read_text(u"Text", u"");
    }
    void paint(DeviceContext& dc, const Rect& dirty) override
    {
        (m_down ? m_pressed : m_normal).draw(dc, position(), size());
        m_font.draw_text(dc, m_colour, m_text, position(), size(), 1, 1);
        Control::paint(dc, dirty);
    }
    void on_primary_down(Point, bool) override
    {
        m_down = true;
        invalidate();
    }
    void on_primary_up(Point, bool) override
    {
        m_down = false;
        invalidate();
    }
    bool is_down() const { return m_down; }

private:
    Picture m_normal, m_pressed;
    Font m_font;
    SkinColor m_colour;
    std::u16string m_text;
    bool m_down { false };
};

class Crowd : public Form {
public:
    explicit Crowd(Properties& skin)
        : Form(nullptr, skin, u"Crowd")
    {
        for (int i = 0; i < 30; ++i) {
            char16_t name[8] = u"tile00";
            name[4] = char16_t(u'0' + i / 10);
            name[5] = char16_t(u'0' + i % 10);
            tiles.push_back(std::make_unique<Tile>(*this, name));
        }
    }
    ~Crowd() override { tiles.clear(); }
    std::vector<std::unique_ptr<Tile>> tiles;
};

// Dispatches everything waiting, paints included, then composes the screen.
void settle()
{
    Message m;
    while (peek_message(m, true)) {
        translate_message(m);
        dispatch_message(m);
    }
    screen_surface();
}

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    double median, p90, max;
};

Figures figures(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return { samples[samples.size() / 2], samples[samples.size() * 9 / 10], samples.back() };
}

void report(const char* what, const Figures& f, double target)
{
    std::printf("%-44s median %6.3f ms  p90 %6.3f ms  max %6.3f ms  (target <= %.0f ms: %s)\n", what,
        f.median, f.p90, f.max, target, f.median <= target ? "met" : "MISSED");
}

}

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("TONARO_SCREEN", "480x640", 1);
    // A registry of its own: the "Flicker" runs must not touch the user's.
    std::string registry
        = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/bench_forms_registry.ini";
    setenv("TONARO_REGISTRY", registry.c_str(), 1);
    int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;

    Application app(nullptr);
    Properties skin(device_path(BENCH_FORMS_SKIN), { 480, 640 });
    if (!skin.check_version(u"", { 480, 640 })) {
        std::fprintf(stderr, "bench_forms: the benchmark skin did not load\n");
        return 1;
    }
    open_screen();
    std::printf("forms on a 480 x 640 screen, a form of 30 tiles, %d rounds\n", rounds);

    // Opening and the first paint (the first round warms the caches).
    std::vector<double> opening;
    for (int i = 0; i <= rounds / 4; ++i) {
        Clock::time_point start = Clock::now();
        {
            Crowd form(skin);
            settle();
            if (i > 0)
                opening.push_back(ms_since(start));
        }
        settle();
    }
    report("open from the skin + first paint", figures(opening), 10);

    for (bool flicker : { false, true }) {
        write_dword(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Flicker", flicker ? 1 : 0);
        Crowd form(skin);
        settle();
        std::vector<double> repaint;
        for (int i = 0; i < rounds; ++i) {
            Clock::time_point start = Clock::now();
            form.invalidate_all();
            settle();
            repaint.push_back(ms_since(start));
        }
        report(flicker ? "full repaint (\"Flicker\": no back buffer)" : "full repaint (back buffer)",
            figures(repaint), 4);
        if (flicker)
            continue;

        // Pen down on a tile until the screen shows it pressed.
        std::vector<double> press;
        Rect window = get_window_rect(form.window());
        for (int i = 0; i < rounds; ++i) {
            Tile& tile = *form.tiles[size_t(i % 30)];
            Point at = { window.left + tile.position().x + 40, window.top + tile.position().y + 40 };
            Clock::time_point start = Clock::now();
            inject_pointer_down(at);
            settle();
            press.push_back(ms_since(start));
            if (i == 7 && argc > 2)
                save_screen_png(argv[2]);
            if (!tile.is_down())
                std::fprintf(stderr, "bench_forms: the press missed tile %d\n", i % 30);
            inject_pointer_up(at);
            settle();
        }
        report("pen down to the pressed tile on the screen", figures(press), 5);
    }
    write_dword(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Flicker", 0);
    std::remove(registry.c_str());
    return 0;
}
