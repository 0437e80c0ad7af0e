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

#include "app/FormMain.h"
#include "audio/MediaFile.h"
#include "audio/WaveformScan.h"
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
#include <map>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int files = 7;

double ms_since(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double cpu_seconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

fs::path bench_folder()
{
    return fs::temp_directory_path() / "tonaro-bench-waveform";
}

// A 30 s 128 kbit/s stereo MP3 of plucked strings, made once.
std::string song_mp3()
{
    const std::string made = test::work_path("bench.waveform.mp3");
    if (!fs::exists(made)) {
        const std::string wav = test::work_path("bench.waveform.wav");
        test::run_tool({ "sox", "-q", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "30", "pluck", "220",
            "pluck", "330", "tremolo", "2", "60", "vol", "0.45" });
        test::run_tool({ "lame", "--quiet", "-b", "128", wav, made });
        fs::remove(wav);
    }
    return made;
}

// The program folder: this executable linked in, the skins and languages,
// a music folder with copies of the song under different names.
void prepare_folder()
{
    const fs::path folder = bench_folder();
    fs::remove_all(folder);
    fs::create_directories(folder / "music");
    fs::create_directories(folder / "runtime");
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    std::error_code error;
    fs::create_hard_link(fs::read_symlink("/proc/self/exe"), folder / "bench_waveform", error);
    if (error)
        fs::copy_file(fs::read_symlink("/proc/self/exe"), folder / "bench_waveform");
    fs::create_directory_symlink(fs::path(BENCH_DIST_DIR) / "skins", folder / "skins");
    for (const auto& entry : fs::directory_iterator(BENCH_DIST_DIR)) {
        if (entry.path().extension() == ".lng")
            fs::copy_file(entry.path(), folder / entry.path().filename());
    }
    const std::string song = song_mp3();
    for (int i = 0; i < files; ++i)
        fs::copy_file(song, folder / "music" / ("song" + std::to_string(i) + ".mp3"));
}

// Runs the linked copy with the arguments; its stdout.
std::string run_child(const std::vector<std::string>& arguments)
{
    const fs::path folder = bench_folder();
    std::map<std::string, std::string> variables;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        const size_t equals = entry.find('=');
        if (equals != std::string::npos)
            variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    variables["SDL_VIDEODRIVER"] = "offscreen";
    if (!variables.count("SDL_AUDIODRIVER"))
        variables["SDL_AUDIODRIVER"] = "dummy";
    variables["XDG_RUNTIME_DIR"] = (folder / "runtime").string();
    variables["TONARO_REGISTRY"] = (folder / "registry.ini").string();
    variables["HOME"] = folder.string();
    variables["TONARO_FOLDER_WINDOWS"] = (folder / "music").string();
    variables["TONARO_BENCH_CHILD"] = "1";
    std::vector<std::string> env_strings;
    for (const auto& [key, value] : variables)
        env_strings.push_back(key + "=" + value);
    std::vector<char*> env;
    for (std::string& e : env_strings)
        env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<std::string> args { (folder / "bench_waveform").string() };
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int fds[2];
    if (pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, size_t(got));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return output;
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

void choose(Session& s, const std::u16string& path)
{
    for (int i = 0; i < 50; ++i) {
        const int step = s.ui([&] {
            const FileList& list = s.form().file_list();
            const int row = row_for_path(list.entries(), path);
            return row == list.selected_index() ? 0 : row > list.selected_index() ? 1 : -1;
        });
        if (step == 0)
            break;
        s.key(step > 0 ? VK_DOWN : VK_UP);
    }
}

bool shows_waveform(Session& s, Stage stage)
{
    FormMain& form = s.form();
    if (form.stage() != stage)
        return false;
    pelmo::ControlWaveform* wave = stage == Stage::Start ? form.start_panel().waveform()
                                                         : form.exact_start_panel().waveform();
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
            const std::u16string song
                = pelmo::device_path((bench_folder() / "music" / ("song" + std::to_string(i) + ".mp3")).string());
            choose(s, song);
            s.soft_left(); // "Select"
            poll(s, [&] { return s.form().stage() == Stage::Start; });
            const auto shown = Clock::now();
            poll(s, [&] { return shows_waveform(s, Stage::Start); });
            start.push_back(ms_since(shown));
            columns = s.ui([&] { return s.form().start_panel().waveform()->columns(); });
            // Playing from 5 s on: the start there, the exact stage's loop.
            poll(s, [&] { return s.form().marking().has_media(); });
            s.ui([&] { s.form().marking().seek_to(seconds_to_units(s.form().marking().media(), 5.0 + 0.37 * i)); });
            s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
            poll(s, [&] { return s.form().stage() == Stage::ExactStart; });
            const auto exact_shown = Clock::now();
            poll(s, [&] { return shows_waveform(s, Stage::ExactStart); });
            exact.push_back(ms_since(exact_shown));
            s.key(VK_ESCAPE);
            s.wait_stage(Stage::File);
        }
    });
    std::printf("%d %.2f %.2f %.2f %.2f\n", columns, median(start), *std::max_element(start.begin(), start.end()),
        median(exact), *std::max_element(exact.begin(), exact.end()));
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
        const double cpu = cpu_seconds();
        const auto begun = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(8));
        const double wall = std::chrono::duration<double>(Clock::now() - begun).count();
        share = 100 * (cpu_seconds() - cpu) / wall;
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
        scan_waveform(*media, seconds_to_units(kept_control, from), seconds_to_units(kept_control, from + 4), 480);
        kept.push_back(ms_since(t));
        // mpg123: the same 4 s (153 frames of 1152 samples), to /dev/null.
        const int first_frame = int(from * 44100 / 1152);
        t = Clock::now();
        test::run_tool({ "mpg123", "-q", "-k", std::to_string(first_frame), "-n", "153", "-O", "/dev/null", song });
        peer.push_back(ms_since(t));
    }
    std::printf("scan: a 4 s window of a 128 kbit/s stereo MP3 at 480 columns: opened afresh %.1f ms, media kept "
                "%.1f ms (medians of 21; target <= 40 ms); mpg123 decoding the same 4 s as a process %.1f ms: "
                "ratio %.2f\n",
        median(fresh), median(kept), median(peer), median(fresh) / median(peer));
}

void bench_ready()
{
    int columns = 0;
    double start = 0, start_worst = 0, exact = 0, exact_worst = 0;
    std::sscanf(run_child({ "child-ready" }).c_str(), "%d %lf %lf %lf %lf", &columns, &start, &start_worst, &exact,
        &exact_worst);
    std::printf("ready: stage shown to its waveform painted at 480x640 (%d columns), a new MP3 each run: start stage "
                "median %.1f ms (worst %.1f), exact-start stage median %.1f ms (worst %.1f) (target <= 40 ms)\n",
        columns, start, start_worst, exact, exact_worst);
}

void bench_cpu()
{
    double share = 0;
    int pages = 0;
    std::sscanf(run_child({ "child-cpu" }).c_str(), "%lf %d", &share, &pages);
    std::printf("cpu: the start stage playing an MP3 with its waveform drawn, 8 s: %.2f %% of a core, %d stretches "
                "worked out ahead meanwhile (target < 3 %%)\n",
        share, pages);
}

}

int main(int argc, char** argv)
{
    if (std::getenv("TONARO_BENCH_CHILD")) {
        const std::string what = argc > 1 ? argv[1] : "";
        if (what == "child-ready")
            return child_ready();
        if (what == "child-cpu")
            return child_cpu();
        return 2;
    }
    prepare_folder();
    std::vector<std::string> chosen(argv + 1, argv + argc);
    if (chosen.empty())
        chosen = { "scan", "ready", "cpu" };
    for (const std::string& name : chosen) {
        if (name == "scan")
            bench_scan();
        else if (name == "ready")
            bench_ready();
        else if (name == "cpu")
            bench_cpu();
        std::fflush(stdout);
    }
    return 0;
}
