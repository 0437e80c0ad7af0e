// The default skin's cold load with the first paint of the main form at
// 480 x 640 (scale 2): the skin archive and its pictures decoded, the
// English language file, then the file stage read control by control and
// painted (background, folder title, nine list rows with icons and text,
// scroll bar) into the work area. Until the program's forms exist, the
// paint is the stand-in painter of the skin checks, which reads every
// property as the controls do and draws with the same pictures and fonts.
// Target: <= 60 ms. Also prints the archive's size and the pictures'.

#include "skins/support/SkinFiles.h"
#include "skins/support/SkinModel.h"
#include "skins/support/StandInPainter.h"

#include "pelmo/platform/draw/Bitmap.h"
#include "pelmo/skin/Properties.h"
#include "pelmo/system/DeviceFacts.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <vector>

using namespace skin_check;
namespace fs = std::filesystem;

namespace {

double ms_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The process's processor time in milliseconds: on a machine shared with
// other work the wall clock also counts their turns, this does not.
double cpu_ms()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Lap {
    double load, language, paint, cpu;
    double total() const { return load + language + paint; }
};

Lap load_and_paint()
{
    const pelmo::WorkArea work = pelmo::default_work_area(480, 640);
    const double cpu_start = cpu_ms();
    auto start = std::chrono::steady_clock::now();
    pelmo::Properties skin(device(main_skin_file()), { 480, 640 });
    if (!skin.is_valid() || !skin.check_version(u"Tonaro_1.00", { 480, 640 }) || skin.scale() != 2) {
        std::printf("the default skin did not load at scale 2\n");
        std::exit(1);
    }
    Lap lap {};
    lap.load = ms_since(start);
    start = std::chrono::steady_clock::now();
    skin.load_language(device(dist_dir() / "English.lng"));
    lap.language = ms_since(start);

    start = std::chrono::steady_clock::now();
    ModelReader reader(skin, false);
    Form form = reader.read_form(main_skin_sections().front());
    pelmo::platform::Bitmap screen(work.width, work.height, pelmo::platform::rgb(0, 255, 255));
    StandIn content;
    content.panel = u"panelFile";
    content.texts[u"frmFolder"] = u"home/user/Music";
    content.rows = { { 1, u"..." }, { 2, u"Podcasts" }, { 2, u"Recordings" }, { 4, u"Bells at dawn.ogg" },
        { 4, u"Morning song.mp3" }, { 4, u"Night drive (live).wav" }, { 4, u"Ring ring.mpc" },
        { 4, u"Sea.mp3" }, { 4, u"Summer.mp3" } };
    content.selected_row = 4;
    paint_form(screen, form, content);
    lap.paint = ms_since(start);
    lap.cpu = cpu_ms() - cpu_start;
    if (!reader.problems().empty()) {
        std::printf("the skin has problems: %s\n", reader.problems().front().c_str());
        std::exit(1);
    }
    return lap;
}

uintmax_t folder_bytes(const fs::path& folder, const std::string& extension)
{
    uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == extension)
            total += entry.file_size();
    return total;
}

}

int main()
{
    ::setenv("TONARO_EDITION", "pocketpc", 1);
    // The first load in the process is the cold one: no image or font is
    // cached yet (the files may be in the system's cache).
    const Lap cold = load_and_paint();
    std::vector<double> totals, cpus;
    for (int run = 0; run < 10; ++run) {
        Lap lap = load_and_paint();
        totals.push_back(lap.total());
        cpus.push_back(lap.cpu);
    }
    std::sort(totals.begin(), totals.end());
    std::sort(cpus.begin(), cpus.end());
    std::printf("default skin at 480 x 640, cold: load %.1f ms + language %.1f ms + first paint %.1f ms = "
                "%.1f ms wall, "
                "%.1f ms processor (target <= 60 ms: %.2f of it by the processor time)\n",
        cold.load, cold.language, cold.paint, cold.total(), cold.cpu, cold.cpu / 60.0);
    std::printf("the same again with the image and font caches emptied, median of 10: %.1f ms wall, %.1f ms "
                "processor\n",
        totals[totals.size() / 2], cpus[cpus.size() / 2]);

    // How busy the machine was: the wall figures count other work's turns.
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        double one = 0;
        if (std::fscanf(f, "%lf", &one) == 1)
            std::printf("load average during the run: %.1f on %ld processors\n", one,
                sysconf(_SC_NPROCESSORS_ONLN));
        std::fclose(f);
    }
    const fs::path folder = main_skin_file().parent_path();
    std::printf(
        "default.skin archive: %ju bytes; its pictures beside it: %ju bytes (PNG); dialogs.skin: %ju bytes\n",
        uintmax_t(fs::file_size(main_skin_file())), folder_bytes(folder, ".png"),
        uintmax_t(fs::file_size(dialogs_skin_file())));
    return 0;
}
