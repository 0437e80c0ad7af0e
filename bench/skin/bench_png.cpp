// decode_png against libpng on the same PNGs in the same run: large images
// of each common kind plus sixty skin-sized ones. Prints both times and the
// ratio (target: ours <= 1.5 x libpng).

#include "BenchPngs.h"

#include "pelmo/skin/PngDecoder.h"

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

// Runs the work the given number of times and returns the fastest wall time in milliseconds, so
// one slow run caused by the system does not count; with zero runs it returns 1e30.
double best_of(int runs, const std::function<void()>& work)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}

int main()
{
    struct Set {
        const char* name;
        std::vector<std::vector<uint8_t>> pngs;
    };
    // Each set is timed as a whole, all its PNGs decoded back to back; the last set starts empty
    // and gets its sixty 48x48 images in the loop below.
    std::vector<Set> sets = {
        { "RGBA 1024x768", { bench::make_png(1024, 768, PNG_COLOR_TYPE_RGBA, false, 1) } },
        { "RGB 1024x768", { bench::make_png(1024, 768, PNG_COLOR_TYPE_RGB, false, 2) } },
        { "palette 1024x768", { bench::make_png(1024, 768, PNG_COLOR_TYPE_PALETTE, false, 3) } },
        { "RGBA Adam7 1024x768", { bench::make_png(1024, 768, PNG_COLOR_TYPE_RGBA, true, 4) } },
        { "60 x RGBA 48x48", {} },
    };
    // Seeds 10 to 69 give each small PNG its own noise and stay clear of the seeds 1 to 4 that the
    // large images use.
    for (unsigned i = 0; i < 60; ++i)
        sets.back().pngs.push_back(bench::make_png(48, 48, PNG_COLOR_TYPE_RGBA, false, 10 + i));

    double total_ours = 0, total_peer = 0;
    std::printf("%-22s %10s %10s %7s\n", "set", "ours ms", "libpng ms", "ratio");
    for (const Set& set : sets) {
        // Same pixels, or the comparison means nothing.
        for (const auto& png : set.pngs) {
            std::vector<uint8_t> reference;
            bench::libpng_decode(png, reference);
            auto image = pelmo::decode_png(png.data(), png.size());
            // A null result or any byte that differs from libpng's RGBA ends the run with exit
            // code 1 before anything is timed.
            if (!image || image->pixels != reference) {
                std::printf("MISMATCH in %s\n", set.name);
                return 1;
            }
        }
        double ours = best_of(7, [&] {
            for (const auto& png : set.pngs)
                pelmo::decode_png(png.data(), png.size());
        });
        std::vector<uint8_t> rgba;
        // One rgba vector takes every libpng decode in the timed loop, and its contents are not
        // checked there.
        double peer = best_of(7, [&] {
            for (const auto& png : set.pngs)
                bench::libpng_decode(png, rgba);
        });
        total_ours += ours;
        total_peer += peer;
        // The ratio is above 1 when ours is slower: 3.0 ms against 2.0 ms prints 1.50, the edge of
        // the target.
        std::printf("%-22s %10.2f %10.2f %7.2f\n", set.name, ours, peer, ours / peer);
    }
    // The totals add up each set's best time, so the large images weigh most in the overall ratio.
    std::printf("%-22s %10.2f %10.2f %7.2f  (target <= 1.50)\n", "all", total_ours, total_peer,
        total_ours / total_peer);
    return 0;
}
