#pragma once
// A private program folder per test. The program reads its skins, language
// files and settings from the folder of its own executable, so a test that
// needs a folder of its own runs again as a child process whose executable
// is a hard link inside that folder:
//
//     TEST(Languages, ...)
//     {
//         if (!run_in_program_folder([](const ProgramFolder& f) { f.write("Deutsch.lng", ...); }))
//             return; // the parent: the child ran the test and passed
//         ... the test body, in the child, with %app_path% = the folder ...
//     }
//
// The parent prepares the folder and checks that the child passed; the
// child skips the preparation and runs the body.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tonaro::testing {

class ProgramFolder {
public:
    explicit ProgramFolder(std::filesystem::path path)
        : m_path(std::move(path))
    {
    }
    const std::filesystem::path& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

    // The built program folder's skins (linked) and language files (copied).
    void add_skins() const;
    void add_languages() const;
    void write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path m_path;
};

// True in the child (run the body); false in the parent, after it has run
// the child and recorded a failure unless the child passed. `environment`
// entries ("NAME=value") are set for the child only.
bool run_in_program_folder(const std::function<void(const ProgramFolder&)>& prepare,
    const std::vector<std::string>& environment = {});

// The folder run_in_program_folder makes for the running test.
std::filesystem::path program_folder_for_current_test();

// The folder the program runs from (the child's executable folder).
std::filesystem::path program_folder();

// The build's program folder (build/dist).
std::filesystem::path dist_folder();

}
