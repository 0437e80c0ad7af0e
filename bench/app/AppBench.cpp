// The program's figures, each in the program itself (headless, SDL's dummy
// audio driver at real-time pace), started from a program folder of its
// own (this executable linked beside the built skins and languages):
//
//   start     cold start to the first painted frame of the main form, in a
//             fresh process each time (target <= 150 ms at 480 x 640)
//   select    "Select" to the first audio buffer written to the device
//             (target: the 1 s start delay plus <= 50 ms)
//   convert   a 5-minute MP3 through the conversion form against
//             tonaro-cli make on the same range (target: within 5 %)
//   idle      CPU in the file stage (target < 0.5 % of a core) and while a
//             file plays (target < 3 %)
//   browse    a folder of 5,000 files to the painted list (target <= 100 ms)
//   quit      the desktop's close request (the window's close box) to the
//             end of the process, settings written and threads joined, in
//             the file stage, while a file plays and from the save dialog
//             (target: a few hundred ms)
//   phone     cold start at 720 x 1440 (the tall layout at scale 2) against
//             the same at 480 x 640, runs taken in turns (target: within
//             1.15 times)
//
// Usage: bench_app [start|select|convert|idle|browse|quit|phone ...] (all by
// default).

#include "app/forms/FormMain.h"
#include "app/program/ProgramEntry.h"
#include "bench/support/BenchChild.h"
#include "bench/support/BenchFigures.h"
#include "bench/support/BenchMain.h"
#include "bench/support/BenchSession.h"
#include "pelmo/platform/audio/WaveOut.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"
#include "pelmo/ui/ControlEdit.h"
#include "tests/app/support/AudioFixtures.h"
#include "tests/app/support/ProgramDriver.h"
#include "tests/audio/support/AudioTestSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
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

int64_t now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

fs::path bench_folder() { return fs::temp_directory_path() / "tonaro-bench-app"; }

// Runs the linked copy in the program folder with the script's name; its
// stdout, and when asked its wait status and CPU time.
std::string run_script(const std::vector<std::string>& arguments, int* status_out = nullptr,
    double* cpu_out = nullptr)
{
    return bench::run_child(bench_folder(), arguments, status_out, cpu_out);
}

// ---- In the child: the program with a script ----

// Start: the main form is painted as soon as it runs; the time is printed.
int child_start()
{
    if (!open_screen())
        return 1;
    int64_t painted = 0;
    run_tonaro({}, [&](FormMain& form) {
        update_window(form.window());
        (void)screen_surface();
        painted = now_ns();
        form.request_exit();
    });
    std::printf("%lld\n", static_cast<long long>(painted));
    return 0;
}

int child_select()
{
    const std::u16string song = pelmo::device_path((bench_folder() / "music" / "ten.wav").string());
    std::vector<double> late;
    run_program({}, [&](Session& s) {
        for (int run = 0; run < 7; ++run) {
            choose(s, song);
            const int64_t before = wave_out_counts().first_write_ns;
            const int64_t selected = now_ns();
            s.soft_left(); // "Select"
            s.wait(
                [&] {
                    return wave_out_counts().first_write_ns != before
                        && wave_out_counts().first_write_ns > selected;
                },
                5);
            late.push_back((wave_out_counts().first_write_ns - selected) / 1e6 - 1000.0);
            s.key(VK_ESCAPE);
            s.wait_stage(Stage::File);
        }
    });
    std::printf("%.2f %.2f\n", median(late), *std::max_element(late.begin(), late.end()));
    return 0;
}

// Marks nearly all of the file: the start at once, the finish after a jump
// to the end of the position bar.
void mark_all(Session& s, const std::u16string& path, double until, double& start, double& finish)
{
    choose(s, path);
    s.soft_left();
    s.wait_stage(Stage::Start);
    s.wait([&] { return s.form().marking().has_media(); });
    s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
    s.wait_stage(Stage::ExactStart);
    s.key(VK_RETURN);
    s.wait_stage(Stage::Finish);
    const pelmo::Rect bar = s.screen_rect(*s.ui([&] { return &s.form().position_bar(); }));
    s.tap({ bar.right - 2, bar.top + bar.height() / 2 });
    s.wait(
        [&] {
            Marking& m = s.form().marking();
            return m.has_media() && units_to_seconds(m.media(), m.played_position()) >= until;
        },
        30);
    s.soft_left();
    s.wait_stage(Stage::ExactFinish);
    s.ui([&] {
        Marking& m = s.form().marking();
        // The cli reads the marks back from seconds.
        start = units_to_seconds(m.media(), m.start_mark());
        finish = units_to_seconds(m.media(), m.finish_mark());
    });
    s.key(VK_RETURN);
    s.wait_stage(Stage::Save);
}

int child_convert()
{
    const std::u16string song = pelmo::device_path((bench_folder() / "music" / "five.mp3").string());
    std::vector<double> runs, cpu;
    double start = 0, finish = 0;
    run_program({}, [&](Session& s) {
        mark_all(s, song, 296, start, finish);
        for (int run = 0; run < 3; ++run) {
            // The proposed name (a new number each time).
            s.tap(*s.ui([&] { return &s.form().save_panel().save; }));
            s.wait([] { return pelmo::Form::current() && pelmo::Form::current()->name() == u"FormSave"; });
            const pelmo::Control* ok = s.ui([] { return pelmo::Form::current()->find_child(u"btnOk"); });
            const auto begun = Clock::now();
            const double cpu_before = cpu_seconds();
            s.tap(*ok);
            s.wait([] { return pelmo::Form::current() && pelmo::Form::current()->name() == u"FormMain"; },
                120);
            runs.push_back(std::chrono::duration<double>(Clock::now() - begun).count());
            cpu.push_back(cpu_seconds() - cpu_before);
        }
    });
    const auto least = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
    };
    std::printf("%.4f %.6f %.6f %.4f\n", least(runs), start, finish, least(cpu));
    return 0;
}

int child_idle()
{
    const std::u16string song = pelmo::device_path((bench_folder() / "music" / "ten.wav").string());
    double idle = 0, playing = 0;
    run_program({}, [&](Session& s) {
        s.wait([] { return true; });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        idle = cpu_share_while_sleeping(5);
        choose(s, song);
        s.soft_left();
        s.wait([&] { return s.form().marking().has_media(); }, 5);
        playing = cpu_share_while_sleeping(5);
    });
    std::printf("%.3f %.3f\n", idle, playing);
    return 0;
}

int child_browse()
{
    const std::u16string many = pelmo::device_path((bench_folder() / "music" / "many").string());
    std::vector<double> times;
    run_program({}, [&](Session& s) {
        for (int run = 0; run < 7; ++run) {
            choose(s, many);
            const int64_t begun = now_ns();
            s.key(VK_RETURN);
            s.wait([&] { return s.form().file_list().folder() == many; });
            s.ui([&] { update_window(s.form().window()); });
            times.push_back((now_ns() - begun) / 1e6);
            s.key(VK_ESCAPE);
            s.wait([&] { return s.form().file_list().folder() != many; });
        }
    });
    std::printf("%.2f\n", median(times));
    return 0;
}

// Quit: the close request is given once the stage is shown (and, with an
// argument, once the file plays); its time and the time the program's
// entry returned (settings written, the form and its threads gone) are
// printed. The parent takes the end of the process.
enum class QuitFrom { FileStage, Playing, SaveDialog };

int child_quit(QuitFrom from)
{
    const std::u16string song = pelmo::device_path((bench_folder() / "music" / "ten.wav").string());
    int64_t asked = 0;
    run_program({}, [&](Session& s) {
        if (from == QuitFrom::SaveDialog) {
            double start = 0, finish = 0;
            mark_all(s, song, 2, start, finish);
            s.tap(*s.ui([&] { return &s.form().save_panel().save; }));
            s.wait([] { return pelmo::Form::current() && pelmo::Form::current()->name() == u"FormSave"; });
        }
        if (from == QuitFrom::Playing) {
            choose(s, song);
            s.soft_left();
            s.wait(
                [&] {
                    Marking& m = s.form().marking();
                    return m.has_media() && m.played_position() > 0;
                },
                5);
        }
        s.settle();
        asked = now_ns();
        s.ui([] { inject_close_request(); });
        s.wait_ended(10);
    });
    const int64_t returned = now_ns();
    std::printf("%lld %lld\n", static_cast<long long>(asked), static_cast<long long>(returned));
    std::fflush(stdout);
    return 0;
}

// ---- In the parent: preparing, running, printing ----

void bench_start()
{
    std::vector<double> times, cpu;
    for (int run = 0; run < 11; ++run) {
        const int64_t spawned = now_ns();
        double seconds = 0;
        const std::string out = run_script({ "child-start" }, nullptr, &seconds);
        const long long painted = std::atoll(out.c_str());
        if (painted > 0)
            times.push_back((painted - spawned) / 1e6);
        cpu.push_back(seconds * 1000);
    }
    std::sort(times.begin(), times.end());
    // The process's CPU time (to its end, a few ms after the frame) tells
    // the cost when the machine is busy with other work.
    std::printf("start: cold start to the first painted frame at 480x640: median %.1f ms, best %.1f ms; "
                "CPU time of the whole run median %.1f ms (target <= 150 ms)\n",
        median(times), times.empty() ? 0 : times.front(), median(cpu));
}

// The first painted frame after the spawn, in ms, of each of `runs` cold
// starts on each screen, taken in turns so that a busy machine weighs on
// both alike.
std::vector<std::vector<double>> cold_starts(const std::vector<std::string>& screens, int runs)
{
    std::vector<std::vector<double>> times(screens.size());
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < screens.size(); ++i) {
            ::setenv("TONARO_SCREEN", screens[i].c_str(), 1);
            const int64_t spawned = now_ns();
            const long long painted = std::atoll(run_script({ "child-start" }).c_str());
            if (painted > 0)
                times[i].push_back((painted - spawned) / 1e6);
        }
    }
    ::unsetenv("TONARO_SCREEN");
    return times;
}

void bench_phone()
{
    std::vector<std::vector<double>> times = cold_starts({ "480x640", "720x1440" }, 11);
    const double handheld = median(times[0]), phone = median(times[1]);
    std::printf("phone: cold start to the first painted frame at 720x1440 median %.1f ms, at 480x640 "
                "median %.1f ms: ratio %.3f (target <= 1.15)\n",
        phone, handheld, handheld > 0 ? phone / handheld : 0.0);
}

void bench_select()
{
    fs::copy_file(make_audio(Format::Pcm, 10.0, "bench.ten.wav"), bench_folder() / "music" / "ten.wav",
        fs::copy_options::overwrite_existing);
    double median_late = 0, worst = 0;
    std::sscanf(run_script({ "child-select" }).c_str(), "%lf %lf", &median_late, &worst);
    std::printf("select: Select to the first audio buffer: 1000 ms + %.1f ms (median of 7; worst + %.1f ms) "
                "(target + <= 50 ms)\n",
        median_late, worst);
}

void bench_convert()
{
    const fs::path mp3 = bench_folder() / "music" / "five.mp3";
    fs::copy_file(plucked_mp3("bench.five", 300, 192, 3, 40), mp3, fs::copy_options::overwrite_existing);
    double form = 0, start = 0, finish = 0, form_cpu = 0;
    std::sscanf(run_script({ "child-convert" }).c_str(), "%lf %lf %lf %lf", &form, &start, &finish,
        &form_cpu);
    // tonaro-cli make on the same range, as a person runs it.
    std::vector<double> cli, cli_cpu;
    for (int run = 0; run < 3; ++run) {
        const fs::path out = bench_folder() / ("cli" + std::to_string(run) + ".mp3");
        char from[32], to[32];
        std::snprintf(from, sizeof from, "%.6f", start);
        std::snprintf(to, sizeof to, "%.6f", finish);
        const auto begun = Clock::now();
        const double cpu_before = children_cpu_seconds();
        test::run_tool(
            { BENCH_CLI, "make", mp3.string(), "--start", from, "--end", to, "-o", out.string(), "--force" });
        cli.push_back(std::chrono::duration<double>(Clock::now() - begun).count());
        cli_cpu.push_back(children_cpu_seconds() - cpu_before);
    }
    const double best_cli = *std::min_element(cli.begin(), cli.end());
    const double best_cli_cpu = *std::min_element(cli_cpu.begin(), cli_cpu.end());
    std::printf(
        "convert: %.1f s of a 192 kbit/s stereo MP3 through the conversion form %.3f s, tonaro-cli make "
        "%.3f s (each best of 3): ratio %.3f (target within 5 %%)\n",
        finish - start, form, best_cli, form / best_cli);
    // CPU time is what a busy machine disturbs least: the program's whole
    // process (its threads and the test driver's polling) against the cli's.
    std::printf("convert: CPU time through the form %.3f s, tonaro-cli make %.3f s: ratio %.3f\n", form_cpu,
        best_cli_cpu, form_cpu / best_cli_cpu);
}

void bench_idle()
{
    fs::copy_file(make_audio(Format::Pcm, 10.0, "bench.ten.wav"), bench_folder() / "music" / "ten.wav",
        fs::copy_options::overwrite_existing);
    double idle = 0, playing = 0;
    std::sscanf(run_script({ "child-idle" }).c_str(), "%lf %lf", &idle, &playing);
    std::printf("idle: CPU in the file stage %.2f %% of a core (target < 0.5 %%), previewing %.2f %% (target "
                "< 3 %%)\n",
        idle, playing);
}

void bench_browse()
{
    const fs::path many = bench_folder() / "music" / "many";
    fs::create_directories(many);
    for (int i = 0; i < 5000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "song %04d.mp3", i);
        std::ofstream(many / name) << "x";
    }
    double ms = 0;
    std::sscanf(run_script({ "child-browse" }).c_str(), "%lf", &ms);
    std::printf("browse: a folder of 5,000 files to the painted list: median %.1f ms (target <= 100 ms)\n",
        ms);
}

void bench_quit()
{
    fs::copy_file(make_audio(Format::Pcm, 10.0, "bench.ten.wav"), bench_folder() / "music" / "ten.wav",
        fs::copy_options::overwrite_existing);
    struct Case {
        const char* script;
        const char* where;
    };
    for (const Case& c :
        { Case { "child-quit", "in the file stage" }, Case { "child-quit-playing", "while a file plays" },
            Case { "child-quit-dialog", "from the save dialog" } }) {
        std::vector<double> returned, ended;
        for (int run = 0; run < 7; ++run) {
            const std::string out = run_script({ c.script });
            const int64_t gone = now_ns();
            long long asked = 0, back = 0;
            if (std::sscanf(out.c_str(), "%lld %lld", &asked, &back) != 2 || asked <= 0)
                continue;
            returned.push_back((back - asked) / 1e6);
            ended.push_back((gone - asked) / 1e6);
        }
        if (ended.empty()) {
            std::printf("quit: no run ended\n");
            continue;
        }
        std::printf("quit: %s: close request to the program's end %.1f ms, to the process's end %.1f ms "
                    "(median of %zu; worst %.1f ms) (target: a few hundred ms)\n",
            c.where, median(returned), median(ended), ended.size(),
            *std::max_element(ended.begin(), ended.end()));
    }
}

}

int main(int argc, char** argv)
{
    return bench_main(argc, argv,
        { { "child-start", child_start }, { "child-select", child_select },
            { "child-convert", child_convert }, { "child-idle", child_idle },
            { "child-browse", child_browse },
            { "child-quit", [] { return child_quit(QuitFrom::FileStage); } },
            { "child-quit-playing", [] { return child_quit(QuitFrom::Playing); } },
            { "child-quit-dialog", [] { return child_quit(QuitFrom::SaveDialog); } } },
        [] { prepare_program_folder(bench_folder()); },
        { { "start", bench_start }, { "select", bench_select }, { "convert", bench_convert },
            { "idle", bench_idle }, { "browse", bench_browse }, { "quit", bench_quit },
            { "phone", bench_phone } });
}
