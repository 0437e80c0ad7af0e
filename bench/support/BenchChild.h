#pragma once
// A benchmark's program in a child process: the bench executable linked
// into a program folder of its own beside the built skins and languages,
// started there headless with a script name as its argument.

#include <filesystem>
#include <string>
#include <vector>

namespace tonaro::bench {

// The environment variable that tells the child it is one.
constexpr const char* child_variable = "TONARO_BENCH_CHILD";

// Makes the folder afresh: this executable linked in under its own name, the
// skins, the languages, an empty "music" folder and a private "runtime"
// folder for the instance channel.
void prepare_program_folder(const std::filesystem::path& folder);

// Runs the linked copy in the folder with the arguments, headless (SDL's
// offscreen video, dummy audio unless the caller chose a driver), with its
// settings, home and music in the folder. Returns its stdout; sets its wait
// status and its CPU time (user and system) in seconds when asked.
std::string run_child(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
    int* status_out = nullptr, double* cpu_out = nullptr);

}
