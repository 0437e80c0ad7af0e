#pragma once
// The screenshot tour: the real program, headless, driven by the input a
// person gives through every stage and dialog, with the composed screen
// saved as a PNG file at each one. Files are named
// <screen>-<edition>-<language>-<stage>.png, as the help pages and the
// index page expect them.

#include "tests/app/e2e/E2eSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tonaro::testing {

struct ScreenVariant {
    std::string screen; // "240x320"
    std::string edition; // "pocketpc" or "smartphone"
    std::string language; // a language file's base name
};

// The screens people have, each with the languages the build lays out.
std::vector<ScreenVariant> all_screen_variants();

// The folder the tour writes into: TONARO_SHOTS_DIR, else
// <build>/screenshots.
std::filesystem::path shots_folder();

// How far the tour goes.
enum class Tour {
    MainFormOnly, // the file list, then the program ends
    Everything,
};

// Prepares the program folder for the variant (music, an old ring tone to
// be asked about, the language chosen) and, in the child, runs the tour.
// Returns the paths written (in the child; empty in the parent).
std::vector<std::filesystem::path> run_screen_tour(const ScreenVariant& variant, Tour tour);

}
