// The waveform under the marks, in figures:
//
//   scan   a 4 s window of a 128 kbit/s stereo MP3 at 480 columns: a fresh
//          media opened, sought and decoded, as the worker does for a new
//          file (and again with the media kept, as for the next stretch);
//          mpg123 decoding the same 4 s in the same run, for scale
//   ready  in the program (headless, 480 x 640): the start stage shown to
//          its waveform in the control, and the exact-start stage shown
//          to its loop's waveform (target <= 40 ms); each run a new file,
//          so nothing comes from the cache
//   cpu    the preview's CPU while the start stage plays with its waveform
//          drawn and the next stretch worked out ahead (target < 3 % of a
//          core)
//
// The program runs in a child started from a program folder of its own
// (this executable linked beside the built skins and languages).
//
// Usage: bench_waveform [scan|ready|cpu ...] (all by default).

#include "app/forms/FormMain.h"
#include "audio/MediaFile.h"
#include "audio/WaveformScan.h"
#include "bench/support/BenchChild.h"
#include "bench/support/BenchFigures.h"
#include "bench/support/BenchMain.h"
#include "bench/support/BenchSession.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/Paths.h"
#include "tests/app/support/ProgramDriver.h"
#include "tests/audio/support/AudioTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace tonaro;
using namespace tonaro::testing;
using namespace tonaro::bench;
using namespace pelmo::platform;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int files = 7;

double ms_since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

fs::path bench_folder() { return fs::temp_directory_path() / "tonaro-bench-waveform"; }

// A 30 s 128 kbit/s stereo MP3 of plucked strings, made once.
std::string song_mp3() { return plucked_mp3("bench.waveform", 30, 128, 2, 60); }

// The program folder with copies of the song under different names in its
// music folder.
void prepare_folder()
{
    const fs::path folder = bench_folder();
    prepare_program_folder(folder);
    const std::string song = song_mp3();
    for (int i = 0; i < files; ++i)
        fs::copy_file(song, folder / "music" / ("song" + std::to_string(i) + ".mp3"));
}

// Runs the linked copy in the program folder with the script's name; its stdout.
std::string run_script(const std::vector<std::string>& arguments)
{
    return bench::run_child(bench_folder(), arguments);
}

// ---- In the child: the program with a script ----

// Polls on the user-interface thread, a millisecond apart (Session::wait
// sleeps 5 ms between looks).
bool poll(Session& s, const std::function<bool()>& condition, double seconds = 10)
{
    const auto give_up = Clock::now() + std::chrono::duration<double>(seconds);
    while (!s.ui(condition)) {
        if (Clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool shows_waveform(Session& s, Stage stage)
{
    FormMain& form = s.form();
    if (form.stage() != stage)
        return false;
    pelmo::ControlWaveform* wave
        = stage == Stage::Start ? form.start_panel().waveform() : form.exact_start_panel().waveform();
    if (!wave || !wave->has_columns())
        return false;
    update_window(form.window()); // painted, as the screen shows it
    return true;
}

int child_ready()
{
    std::vector<double> start, exact;
    int columns = 0;
    run_program({}, [&](Session& s) {
        for (int i = 0; i < files; ++i) {
            const std::u16string song = pelmo::device_path(
                (bench_folder() / "music" / ("song" + std::to_string(i) + ".mp3")).string());
            choose(s, song);
            s.soft_left(); // "Select"
            poll(s, [&] { return s.form().stage() == Stage::Start; });
            const auto shown = Clock::now();
            poll(s, [&] { return shows_waveform(s, Stage::Start); });
            start.push_back(ms_since(shown));
            columns = s.ui([&] { return s.form().start_panel().waveform()->columns(); });
            // Playing from 5 s on: the start there, the exact stage's loop.
            poll(s, [&] { return s.form().marking().has_media(); });
            s.ui([&] {
                s.form().marking().seek_to(seconds_to_units(s.form().marking().media(), 5.0 + 0.37 * i));
            });
            s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
            poll(s, [&] { return s.form().stage() == Stage::ExactStart; });
            const auto exact_shown = Clock::now();
            poll(s, [&] { return shows_waveform(s, Stage::ExactStart); });
            exact.push_back(ms_since(exact_shown));
            s.key(VK_ESCAPE);
            s.wait_stage(Stage::File);
        }
    });
    std::printf("%d %.2f %.2f %.2f %.2f\n", columns, median(start),
        *std::max_element(start.begin(), start.end()), median(exact),
        *std::max_element(exact.begin(), exact.end()));
    return 0;
}

int child_cpu()
{
    const std::u16string song = pelmo::device_path((bench_folder() / "music" / "song0.mp3").string());
    double share = 0;
    int pages = 0;
    run_program({}, [&](Session& s) {
        choose(s, song);
        s.soft_left();
        s.wait([&] { return s.form().marking().has_media(); }, 5);
        const int before = s.ui([&] { return s.form().waveform().feed().scans_finished(); });
        share = cpu_share_while_sleeping(8);
        pages = s.ui([&] { return s.form().waveform().feed().scans_finished(); }) - before;
    });
    std::printf("%.3f %d\n", share, pages);
    return 0;
}

// ---- In the parent ----

void bench_scan()
{
    const std::string song = song_mp3();
    std::vector<double> fresh, kept, peer;
    std::unique_ptr<MediaFile> media;
    for (int run = 0; run < 21; ++run) {
        const double from = 3.0 + run; // a new window each time
        auto t = Clock::now();
        std::unique_ptr<MediaFile> opened = open_media(test::u16(song));
        MediaControl& control = opened->control();
        scan_waveform(*opened, seconds_to_units(control, from), seconds_to_units(control, from + 4), 480);
        fresh.push_back(ms_since(t));
        if (!media)
            media = open_media(test::u16(song));
        MediaControl& kept_control = media->control();
        t = Clock::now();
        scan_waveform(*media, seconds_to_units(kept_control, from), seconds_to_units(kept_control, from + 4),
            480);
        kept.push_back(ms_since(t));
        // mpg123: the same 4 s (153 frames of 1152 samples), to /dev/null.
        const int first_frame = int(from * 44100 / 1152);
        t = Clock::now();
        test::run_tool(
            { "mpg123", "-q", "-k", std::to_string(first_frame), "-n", "153", "-O", "/dev/null", song });
        peer.push_back(ms_since(t));
    }
    std::printf(
        "scan: a 4 s window of a 128 kbit/s stereo MP3 at 480 columns: opened afresh %.1f ms, media kept "
        "%.1f ms (medians of 21; target <= 40 ms); mpg123 decoding the same 4 s as a process %.1f ms: "
        "ratio %.2f\n",
        median(fresh), median(kept), median(peer), median(fresh) / median(peer));
}

void bench_ready()
{
    int columns = 0;
    double start = 0, start_worst = 0, exact = 0, exact_worst = 0;
    std::sscanf(run_script({ "child-ready" }).c_str(), "%d %lf %lf %lf %lf", &columns, &start, &start_worst,
        &exact, &exact_worst);
    std::printf(
        "ready: stage shown to its waveform painted at 480x640 (%d columns), a new MP3 each run: start stage "
        "median %.1f ms (worst %.1f), exact-start stage median %.1f ms (worst %.1f) (target <= 40 ms)\n",
        columns, start, start_worst, exact, exact_worst);
}

void bench_cpu()
{
    double share = 0;
    int pages = 0;
    std::sscanf(run_script({ "child-cpu" }).c_str(), "%lf %d", &share, &pages);
    std::printf(
        "cpu: the start stage playing an MP3 with its waveform drawn, 8 s: %.2f %% of a core, %d stretches "
        "worked out ahead meanwhile (target < 3 %%)\n",
        share, pages);
}

}

int main(int argc, char** argv)
{
    return bench_main(argc, argv, { { "child-ready", child_ready }, { "child-cpu", child_cpu } },
        prepare_folder, { { "scan", bench_scan }, { "ready", bench_ready }, { "cpu", bench_cpu } });
}
