// A grid of 10,000 rows filling a 480 x 640 screen's form, scrolled by one
// page at a time: the time from the scroll to the repainted window (the
// grid's rows painted into the form's back buffer and copied to the
// window), and the grid's own painting alone. Target: 4 ms a repaint.
//
//   bench_grid [pages]     (default 300; headless unless SDL_VIDEODRIVER
//                           says otherwise)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "RowsGrid.h"
#include "pelmo/platform/draw/Bitmap.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/Text.h"
#include "pelmo/ui/Application.h"
#include "pelmo/ui/BasicControls.h"
#include "pelmo/ui/Form.h"

using namespace pelmo;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of this thread: what the repaint costs, whatever else the
// machine runs meanwhile.
double thread_cpu_ms()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void run_pending()
{
    platform::Message m;
    while (platform::peek_message(m, true)) {
        platform::translate_message(m);
        platform::dispatch_message(m);
    }
}

struct Figures {
    double median, p95, worst;
};

Figures figures(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return { times[times.size() / 2], times[times.size() * 95 / 100], times.back() };
}

}

int main(int argc, char** argv)
{
    if (!std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("TONARO_SCREEN", "480x640", 1);
    const int pages = argc > 1 ? std::max(10, std::atoi(argv[1])) : 300;
    platform::open_screen();
    Application application(nullptr);
    register_basic_controls();
    Properties skin(from_utf8(CONTROLS_SKIN), { 480, 640 });
    if (!skin.is_valid()) {
        std::fprintf(stderr, "bench_grid: the controls skin did not load\n");
        return 1;
    }
    Form form(nullptr, skin, u"FormGrid");
    control_test::RowsGrid grid(form, u"lstRows", 10000);
    run_pending();

    std::vector<double> repaint, repaint_cpu, painting;
    platform::Bitmap target(480, 640);
    platform::DeviceContext dc(&target);
    int direction = 1;
    for (int i = 0; i < pages; ++i) {
        const int page = grid.vertical_bar().page();
        int next = grid.top_row() + direction * page;
        if (next < 0 || next > grid.vertical_bar().max() - page) {
            direction = -direction;
            next = grid.top_row() + direction * page;
        }
        Clock::time_point start = Clock::now();
        const double cpu_start = thread_cpu_ms();
        grid.vertical_bar().set_value(next);
        platform::update_window(form.window());
        repaint_cpu.push_back(thread_cpu_ms() - cpu_start);
        repaint.push_back(ms_since(start));

        start = Clock::now();
        grid.paint(dc, grid.rect());
        painting.push_back(ms_since(start));
    }
    const Figures r = figures(repaint), c = figures(repaint_cpu), p = figures(painting);
    std::printf("grid of 10000 rows, %dx%d body, %d visible rows, %d page scrolls\n",
        grid.body_rect().width(), grid.body_rect().height(), grid.visible_rows(), pages);
    std::printf("  scroll to repainted window: median %.3f ms, p95 %.3f ms, worst %.3f ms (target <= 4 ms)\n",
        r.median, r.p95, r.worst);
    std::printf("  the same in CPU time:       median %.3f ms, p95 %.3f ms, worst %.3f ms\n", c.median, c.p95,
        c.worst);
    std::printf("  grid painting alone:        median %.3f ms, p95 %.3f ms, worst %.3f ms\n", p.median, p.p95,
        p.worst);
    return r.median <= 4.0 ? 0 : 1;
}
