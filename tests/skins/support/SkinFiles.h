#pragma once
// Where the built program folder is (TONARO_BUILD_DIR, else the folder the
// tests were built in) and what the skin checks find there.

#include "pelmo/system/Paths.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace skin_check {

inline std::filesystem::path dist_dir()
{
    const char* build = std::getenv("TONARO_BUILD_DIR");
    return std::filesystem::path(build && *build ? build : SKIN_CHECK_BUILD_DIR) / "dist";
}

inline std::filesystem::path main_skin_file() { return dist_dir() / "skins/default/default.skin"; }
inline std::filesystem::path dialogs_skin_file() { return dist_dir() / "skins/settings/dialogs.skin"; }

inline std::u16string device(const std::filesystem::path& host) { return pelmo::device_path(host.string()); }

// Every language file of the program folder, sorted.
inline std::vector<std::filesystem::path> language_files()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dist_dir()))
        if (entry.path().extension() == ".lng")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

}
