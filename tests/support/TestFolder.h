#pragma once
// A fresh scratch folder per test, under the test program's work folder, with
// the registry file and the private folder moved into it so tests that run
// side by side never share them.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace tonaro::testing {

class TestFolder {
public:
    TestFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const char* work = std::getenv("TONARO_TEST_WORK");
        std::filesystem::path base = work ? work : std::filesystem::temp_directory_path() / "tonaro-tests";
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        m_path = base / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path / "runtime");
        std::filesystem::permissions(m_path / "runtime", std::filesystem::perms::owner_all);
        setenv("TONARO_REGISTRY", (m_path / "registry.ini").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_path / "runtime").c_str(), 1);
    }

    const std::filesystem::path& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

}
