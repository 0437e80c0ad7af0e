#pragma once
// Where the skin tests find the sources and may write: the test environment
// (TONARO_SOURCE_DIR, TONARO_BUILD_DIR, TONARO_TEST_WORK) when it is set, else
// the folders the build compiled in (SKIN_TEST_SOURCE_DIR, ...).

#include <cstdlib>
#include <filesystem>
#include <string>

namespace skin_test {

inline std::string env_or(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

inline std::filesystem::path source_dir() { return env_or("TONARO_SOURCE_DIR", SKIN_TEST_SOURCE_DIR); }
inline std::filesystem::path build_dir() { return env_or("TONARO_BUILD_DIR", SKIN_TEST_BUILD_DIR); }
inline std::filesystem::path work_dir()
{
    std::filesystem::path dir = env_or("TONARO_TEST_WORK", SKIN_TEST_WORK_DIR);
    std::filesystem::create_directories(dir);
    return dir;
}

}
