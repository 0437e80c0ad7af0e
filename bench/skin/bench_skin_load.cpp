// Loading a skin of 60 pictures (PNG beside the archive, GIF-free) at scale
// 2, compiled by skinc in this run; then the cost of a warm property read.
// Targets: load <= 60 ms, a read <= 200 ns.

#include "BenchPngs.h"

#include "pelmo/skin/PngDecoder.h"
#include "pelmo/skin/Properties.h"
#include "pelmo/skin/SkinArchive.h"
#include "pelmo/system/File.h"
#include "pelmo/system/Paths.h"

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Writes the bytes to the file, replacing any file already there; a failed write is not reported.
void write(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Milliseconds elapsed since start, as a fraction.
double ms_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}

int main()
{
    // The process id in the folder name keeps runs made at the same time from sharing files.
    fs::path dir = fs::temp_directory_path() / ("tonaro_bench_skin_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string source = "version \"Tonaro_1.00\"\nsize 240 320\nfont f \"12 1 0 0 Tahoma\"\n";
    for (int i = 0; i < 60; ++i) {
        // Skin-sized pictures: buttons, bars, icons and a few backgrounds.
        int w = i % 10 == 0 ? 240 : 16 + (i * 7) % 112;
        // Every tenth picture (i = 0, 10, ..., 50) is a 240x160 background. The others range from
        // 16 to 127 wide and 16 to 63 high: for example, i = 3 gives 16 + 21 = 37 wide and 16 + 15
        // = 31 high.
        int h = i % 10 == 0 ? 160 : 16 + (i * 5) % 48;
        write(dir / ("pic" + std::to_string(i) + ".png"),
            bench::make_png(w, h, PNG_COLOR_TYPE_RGBA, false, unsigned(i)));
        source += "picture pic" + std::to_string(i) + "\n";
    }
    source += "form FormMain\n point Size 240 268\n";
    // Control c uses picture c as its Normal picture, so only pic0 to pic19 are used by controls;
    // the other forty are only declared.
    for (int c = 0; c < 20; ++c) {
        source += " control ctl" + std::to_string(c) + "\n  int TabOrder " + std::to_string(c)
            + "\n  point Position 1 2\n  point Size 30 40\n  string Text \"t\"\n"
              "  picture Normal pic"
            + std::to_string(c) + " 0 0 2 2 10 10 12 12\n  font Font f\n end\n";
    }
    source += "end\n";
    std::ofstream(dir / "bench.skinsrc") << source;
    // The command runs through the shell, with the skinc path and both file paths in single
    // quotes; the compiled archive goes to out/.
    std::string command = std::string("'") + SKINC_PATH + "' compile '" + (dir / "bench.skinsrc").string()
        + "' '" + (dir / "out" / "bench.skin").string() + "'";
    // Any nonzero status stops the bench, whether skinc failed or the shell could not start it.
    if (std::system(command.c_str()) != 0) {
        std::printf("skinc failed\n");
        return 1;
    }
    std::u16string path = pelmo::device_path((dir / "out" / "bench.skin").string());

    double first = 0, best = 1e30;
    for (int run = 0; run < 6; ++run) {
        auto start = std::chrono::steady_clock::now();
        // A 480x640 screen is twice the 240x320 size in the source; the check below accepts only
        // scale 2.
        pelmo::Properties skin(path, { 480, 640 });
        double took = ms_since(start);
        if (!skin.is_valid() || skin.scale() != 2) {
            std::printf("the skin did not load at scale 2\n");
            return 1;
        }
        // The first load is printed beside the best of six, so a cost that is paid only once still
        // shows.
        if (run == 0)
            first = took;
        best = std::min(best, took);
    }
    std::printf("load 60 pictures at scale 2: first %.1f ms, best %.1f ms (target <= 60 ms)\n", first, best);
    double best_scale1 = 1e30;
    for (int run = 0; run < 4; ++run) {
        auto start = std::chrono::steady_clock::now();
        // 240x320 is the skin's own size; neither validity nor scale is checked in this loop.
        pelmo::Properties skin(path, { 240, 320 });
        best_scale1 = std::min(best_scale1, ms_since(start));
    }
    std::printf("the same skin at scale 1: best %.1f ms\n", best_scale1);

    // Our share of a load: listing the archive for the skin data and
    // decoding the 60 PNG files (the image chain, bitmaps and enlargement
    // around them belong to the picture loader).
    double best_share = 1e30;
    for (int run = 0; run < 6; ++run) {
        auto start = std::chrono::steady_clock::now();
        // Reads the archive member named bench.skin. Together with the file reads below, this is
        // the part of a load that this code owns.
        auto data = pelmo::SkinArchive::read_member(path, u"bench.skin");
        size_t pixels = 0;
        for (int i = 0; i < 60; ++i) {
            // The PNGs are read from out/, beside the archive, rather than from the source copies
            // written into dir.
            pelmo::File file(pelmo::device_path(
                                 (dir / "out" / ("pic" + std::to_string(i) + ".png")).string()),
                pelmo::File::Read);
            std::vector<uint8_t> bytes(file.size());
            file.read(bytes.data(), bytes.size());
            if (auto image = pelmo::decode_png(bytes.data(), bytes.size()))
                pixels += image->pixels.size();
        }
        // A missing member or no decoded pixels exits with code 1 and leaves the temporary folder
        // in place.
        if (!data || pixels == 0)
            return 1;
        best_share = std::min(best_share, ms_since(start));
    }
    std::printf("skin data read + 60 PNG decodes: best %.1f ms\n", best_share);

    pelmo::Properties skin(path, { 480, 640 });
    const int reads = 2000000;
    // Each read is added into a volatile, so the compiler cannot drop the two million calls as
    // unused.
    volatile int sink = 0;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < reads; ++i)
        sink = sink + skin.get_int(u"FormMain", u"ctl7", u"TabOrder", 0);
    // Milliseconds times 1e6 divided by the number of reads gives nanoseconds per read: 300 ms
    // over 2,000,000 reads is 150 ns.
    double warm_ns = ms_since(start) * 1e6 / reads;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < reads; ++i)
        sink = sink + skin.get_int(u"FormMain", (i & 1) ? u"ctl3" : u"ctl15", u"TabOrder", 0);
    double alternating_ns = ms_since(start) * 1e6 / reads;
    std::printf("property read, same control: %.0f ns (target <= 200 ns); alternating controls: %.0f ns\n",
        warm_ns, alternating_ns);
    fs::remove_all(dir);
    return 0;
}
