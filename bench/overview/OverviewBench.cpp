// The whole song at a glance, in figures: the overview of a 5-minute
// 192 kbit/s stereo MP3 at the position bar's columns on a 480 x 640
// screen (448), worked out by the program's OverviewFeed (pieces side by
// side, each through a media of its own), against `tonaro-cli decode` of
// the same file to a WAV in the same run. Prints both wall times (best of
// RUNS, default 3), their ratio (target <= 0.6) and when the first columns
// were ready (target <= 100 ms).
//
// Usage: bench_overview

#include "app/marking/OverviewFeed.h"
#include "audio/LevelScan.h"
#include "bench/support/BenchFigures.h"
#include "pelmo/system/Text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace tonaro;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

struct OverviewRun {
    double first { 0 }; // the first columns ready
    double complete { 0 };
};

OverviewRun overview_once(const std::string& path, int columns)
{
    OverviewRun run;
    const Clock::time_point begun = Clock::now();
    OverviewFeed feed;
    feed.show(pelmo::from_utf8(path), columns);
    std::vector<WavePeak> shown;
    while (!feed.complete()) {
        if (run.first == 0 && feed.take(shown) && !shown.front().empty())
            run.first = seconds_since(begun);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    run.complete = seconds_since(begun);
    if (run.first == 0)
        run.first = run.complete;
    return run;
}

}

int main()
{
    const char* runs_text = std::getenv("RUNS");
    const int runs = std::max(1, runs_text ? std::atoi(runs_text) : 3);
    const std::string mp3 = bench::plucked_mp3("overview-5min", 300, 192, 3, 40);
    if (mp3.empty()) {
        std::fprintf(stderr, "bench_overview: could not make the MP3\n");
        return 1;
    }
    const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
    const std::filesystem::path cli = self.parent_path().parent_path() / "dist" / "tonaro-cli";
    const std::string wav = mp3 + ".decoded.wav";
    double decode = 1e9, whole = 1e9, first = 1e9;
    for (int i = 0; i < runs; ++i) {
        std::filesystem::remove(wav);
        const Clock::time_point begun = Clock::now();
        const std::string command = "'" + cli.string() + "' decode '" + mp3 + "' '" + wav + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "bench_overview: %s failed\n", command.c_str());
            return 1;
        }
        decode = std::min(decode, seconds_since(begun));
        const OverviewRun run = overview_once(mp3, 448);
        whole = std::min(whole, run.complete);
        first = std::min(first, run.first);
    }
    std::filesystem::remove(wav);
    std::printf("overview of a 5-minute 192 kbit/s MP3 at 448 columns, %d usable cores, best of %d:\n",
        LevelScan::usable_cores(), runs);
    std::printf("  tonaro-cli decode   %7.3f s\n", decode);
    std::printf("  overview complete   %7.3f s   ratio %.2f (target <= 0.60)\n", whole, whole / decode);
    std::printf("  first columns       %7.1f ms  (target <= 100 ms)\n", first * 1000);
    return 0;
}
