// The event loop's costs: idle CPU of the running loop with one visible
// window, the delay from a post on another thread to its dispatch, and a
// full-screen repaint (paint message, back-buffer copy, composition).
// There is no peer tool for these; each figure is printed with its target.
//
//   bench_window [idle seconds]     (default 10; headless unless
//                                    SDL_VIDEODRIVER says otherwise)

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"

using namespace pelmo::platform;
using Clock = std::chrono::steady_clock;

namespace {

// The first private message number after WM_USER; its lparam carries the poster's timestamp.
constexpr uint32_t WM_STAMP = WM_USER + 1;

// Filled once in main to screen size; every paint copies from it.
Bitmap g_back_buffer;
// Appended by bench_proc on the user-interface thread while main waits for it to reach the sample
// count.
std::vector<double> g_latencies_ms;

int64_t now_ns()
{
    // Nanoseconds on the steady clock, so the posting thread and the dispatching thread compare
    // times on the same clock.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

intptr_t bench_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    if (message == WM_PAINT) {
        // As a form paints: its back buffer copied over the client area.
        PaintStruct ps;
        begin_paint(window, ps);
        Rect client = get_client_rect(window);
        // Copies the client-sized top-left part of the screen-sized buffer, which covers the whole
        // window because the window fills the screen.
        bit_blt(ps.dc, 0, 0, client.width(), client.height(), g_back_buffer, 0, 0, SRCCOPY);
        end_paint(window, ps);
        return 0;
    }
    if (message == WM_STAMP) {
        // lparam is the poster's now_ns at the moment of posting: 1,500,000 ns later gives 1.5 ms.
        g_latencies_ms.push_back(double(now_ns() - int64_t(lparam)) / 1e6);
        return 0;
    }
    return default_window_proc(window, message, wparam, lparam);
}

double cpu_seconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Seconds and microseconds are summed separately, then joined into one figure.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Dispatches until get_message returns false, which ends the loop on WM_QUIT.
void run_loop()
{
    Message m;
    while (get_message(m)) {
        translate_message(m);
        dispatch_message(m);
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    // The index is floor(n * p), capped at n - 1: 2000 values at p = 0.99 give index 1980.
    return values.empty() ? 0 : values[std::min(values.size() - 1, size_t(double(values.size()) * p))];
}

}

int main(int argc, char** argv)
{
    // The last argument 0 keeps any SDL_VIDEODRIVER the caller already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // A non-numeric argument gives atoi 0, which is raised to 1 second.
    int idle_seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    if (!open_screen()) {
        std::fprintf(stderr, "bench_window: no video system\n");
        return 1;
    }
    Size screen = screen_pixels();
    g_back_buffer.create(screen.width, screen.height);
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x)
            g_back_buffer.at(x, y) = rgb(uint8_t(x), uint8_t(y), uint8_t(x ^ y));
    }
    register_class({ u"Bench", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, bench_proc });
    WindowHandle window = create_window(u"Bench", u"Bench", WS_POPUP | WS_VISIBLE, 0, 0, screen.width,
        screen.height, nullptr);
    // The user-interface thread's id, which the quitter thread needs to post WM_QUIT to the thread
    // rather than to the window.
    ThreadId ui = current_thread_id();

    // 1. Idle: the loop blocks until another thread posts the quit message.
    Message m;
    // Pending messages are drained and the screen composed once before the CPU baseline, so the
    // idle figure measures only the blocked loop.
    while (peek_message(m, true))
        dispatch_message(m);
    (void)screen_surface();
    double cpu_before = cpu_seconds();
    auto wall_before = Clock::now();
    std::thread quitter([ui, idle_seconds] {
        std::this_thread::sleep_for(std::chrono::seconds(idle_seconds));
        post_thread_message(ui, WM_QUIT, 0, 0);
    });
    run_loop();
    quitter.join();
    double wall = std::chrono::duration<double>(Clock::now() - wall_before).count();
    // CPU here includes the quitter thread, which sleeps for almost the whole interval.
    double idle_percent = (cpu_seconds() - cpu_before) / wall * 100.0;
    std::printf("idle loop: %.3f %% of one core over %.1f s (target < 0.5 %%)\n", idle_percent, wall);

    // 2. Post on another thread -> dispatch on the user-interface thread.
    constexpr int samples = 2000;
    // One post every 0.5 ms, so 2000 posts take at least about one second.
    std::thread poster([window] {
        for (int i = 0; i < samples; ++i) {
            post_message(window, WM_STAMP, 0, intptr_t(now_ns()));
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    // Stops once every stamp has been recorded, or earlier if get_message returns false.
    while (g_latencies_ms.size() < size_t(samples) && get_message(m))
        dispatch_message(m);
    poster.join();
    std::printf(
        "post to dispatch: median %.3f ms, 99th percentile %.3f ms over %d posts (target median <= 2 ms)\n",
        median(g_latencies_ms), percentile(g_latencies_ms, 0.99), samples);

    // 3. Full-screen repaint: invalidate, paint through the loop, compose.
    std::vector<double> repaint_ms;
    for (int i = 0; i < 300; ++i) {
        auto start = Clock::now();
        // nullptr invalidates the whole client area; false asks for no background erase.
        invalidate_rect(window, nullptr, false);
        while (peek_message(m, true))
            dispatch_message(m);
        // Composition is timed as part of the repaint, and its result is then checked at the
        // centre pixel.
        const Bitmap& composed = screen_surface();
        repaint_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // A centre pixel that differs from the back buffer ends the bench with code 1 and leaves
        // the window in place.
        if (!same_rgb(composed.at(screen.width / 2, screen.height / 2),
                g_back_buffer.at(screen.width / 2, screen.height / 2))) {
            std::fprintf(stderr, "bench_window: the screen does not show the window\n");
            return 1;
        }
    }
    std::printf("full-screen %dx%d repaint: median %.3f ms, 99th percentile %.3f ms (target <= 4 ms)\n",
        screen.width, screen.height, median(repaint_ms), percentile(repaint_ms, 0.99));
    destroy_window(window);
    return 0;
}
