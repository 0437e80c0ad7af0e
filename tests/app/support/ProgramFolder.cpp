/*
 * Reruns the current test as a child process whose executable lies in a fresh folder under the
 * work root, so the program finds its skins, languages and settings there. The parent clears and
 * fills the folder, links in a short private runtime folder, starts the child with a marker
 * variable and checks its exit. The child sees the marker and returns at once to run the body.
 * Folder locations come from environment variables, with fixed fallbacks.
 */
#include "tests/app/support/ProgramFolder.h"

#include "tests/app/support/ChildSpawn.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tonaro::testing {

namespace {

// Its presence, whatever the value, marks the child.
constexpr const char* child_marker = "TONARO_TEST_PROGRAM_FOLDER";

// On Linux this is the running executable; in the child it is the link inside its program folder,
// which is what program_folder relies on.
std::filesystem::path own_executable() { return std::filesystem::read_symlink("/proc/self/exe"); }

std::filesystem::path work_root()
{
    const char* work = std::getenv("TONARO_TEST_WORK");
    return work ? std::filesystem::path(work) : std::filesystem::temp_directory_path() / "tonaro-app-tests";
}

}

std::filesystem::path dist_folder()
{
    // A relative "build" is resolved against the current directory.
    const char* build = std::getenv("TONARO_BUILD_DIR");
    return std::filesystem::path(build ? build : "build") / "dist";
}

std::filesystem::path program_folder_for_current_test()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised names hold '/', so "Suite/P.Run/0" becomes the single folder name
    // "Suite_P.Run_0".
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    return work_root() / "programs" / name;
}

std::filesystem::path program_folder() { return own_executable().parent_path(); }

void ProgramFolder::add_skins() const
{
    // Throws if "skins" already exists, so call it at most once per folder.
    std::filesystem::create_directory_symlink(dist_folder() / "skins", m_path / "skins");
}

void ProgramFolder::add_languages() const
{
    // Only top-level ".lng" files are taken; copy_file throws on a name already there.
    for (const auto& entry : std::filesystem::directory_iterator(dist_folder())) {
        if (entry.path().extension() == ".lng")
            std::filesystem::copy_file(entry.path(), m_path / entry.path().filename());
    }
}

void ProgramFolder::write(const std::string& name, const std::string& bytes) const
{
    // A name such as "a/b.ini" first gets its folder "a".
    std::filesystem::create_directories((m_path / name).parent_path());
    std::ofstream(m_path / name, std::ios::binary) << bytes;
}

bool run_in_program_folder(const std::function<void(const ProgramFolder&)>& prepare,
    const std::vector<std::string>& environment)
{
    // The child skips the preparation and runs the test body.
    if (std::getenv(child_marker))
        return true;

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    const std::filesystem::path folder = program_folder_for_current_test();
    // Each run starts from an empty folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The private folder holds the single-instance socket, whose address
    // must stay short: it lives in /tmp, linked from the program folder.
    const std::filesystem::path runtime = std::filesystem::temp_directory_path()
        / ("tonaro-t" + std::to_string(std::hash<std::string>()(folder.string()) % 1000000007));
    // The name depends only on the folder's path, so a rerun of the same test reuses and clears
    // the same folder.
    std::filesystem::remove_all(runtime);
    std::filesystem::create_directories(runtime);
    // Owner-only access, as an XDG_RUNTIME_DIR is expected to have.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    std::filesystem::create_directory_symlink(runtime, folder / "runtime");
    const std::filesystem::path exe = own_executable();
    const std::filesystem::path linked = folder / exe.filename();
    link_or_copy(exe, linked);
    // Runs after the executable is linked and before the child starts, so the test can add files
    // beside it.
    prepare(ProgramFolder(folder));

    // The child's environment: ours, with its own registry, private folder
    // and work folder, and the test's own settings on top.
    std::map<std::string, std::string> variables = own_environment();
    variables[child_marker] = "1";
    variables["TONARO_REGISTRY"] = (folder / "registry.ini").string();
    variables["XDG_RUNTIME_DIR"] = runtime.string();
    for (const std::string& extra : environment) {
        size_t equals = extra.find('=');
        // An entry without '=' sets that name to an empty value, e.g. "LANG" gives LANG=""; later
        // entries replace earlier ones and ours.
        variables[extra.substr(0, equals)] = equals == std::string::npos ? "" : extra.substr(equals + 1);
    }
    // When the child could not start, run_current_test has already recorded a failure.
    if (const std::optional<int> status = run_current_test(linked, variables)) {
        // Only a normal exit with code 0 passes; a child ended by a signal fails.
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << name << " failed in its program folder " << folder << " (status " << *status << ")";
    }
    // The parent never runs the body itself.
    return false;
}

}
