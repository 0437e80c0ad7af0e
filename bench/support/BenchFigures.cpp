/*
 * Holds the small measuring helpers the benchmarks share: CPU time from getrusage for this process
 * or its waited-for children, a median, the CPU share used during a sleep, and a test MP3 made
 * once with sox and lame and reused after that.
 */
#include "bench/support/BenchFigures.h"

#include "tests/audio/support/AudioTestSupport.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sys/resource.h>
#include <thread>

namespace tonaro::bench {

namespace {

// who is RUSAGE_SELF or RUSAGE_CHILDREN; the result adds user and system time.
double total_seconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
        + usage.ru_stime.tv_usec / 1e6;
}

}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // The index size/2 picks the upper middle: sorted {1, 2, 3, 4} gives values[2] = 3.
    return values.empty() ? 0 : values[values.size() / 2];
}

double cpu_seconds() { return total_seconds(RUSAGE_SELF); }

double children_cpu_seconds() { return total_seconds(RUSAGE_CHILDREN); }

double cpu_share_while_sleeping(double seconds)
{
    using Clock = std::chrono::steady_clock;
    const double cpu = cpu_seconds();
    const auto begun = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall = std::chrono::duration<double>(Clock::now() - begun).count();
    // Counts CPU time from every thread of the process over the wall time, so it can go above 100:
    // 0.08 s of CPU during an 8 s sleep gives 1.
    return 100 * (cpu_seconds() - cpu) / wall;
}

std::string plucked_mp3(const std::string& name, int seconds, int kbit_per_second, int tremolo_hz,
    int tremolo_depth)
{
    const std::string made = test::work_path(name + ".mp3");
    // Only the name decides reuse; a file already under that name is returned as it is, whatever
    // the other arguments.
    if (!std::filesystem::exists(made)) {
        const std::string wav = test::work_path(name + ".wav");
        test::run_tool({ "sox", "-q", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth",
            std::to_string(seconds), "pluck", "220", "pluck", "330", "tremolo", std::to_string(tremolo_hz),
            std::to_string(tremolo_depth), "vol", "0.45" });
        test::run_tool({ "lame", "--quiet", "-b", std::to_string(kbit_per_second), wav, made });
        // The intermediate WAV is deleted once lame has made the MP3.
        std::filesystem::remove(wav);
    }
    return made;
}

}
