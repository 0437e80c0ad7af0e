// The program as `make install` lays it out, run from a DESTDIR: it finds
// its program folder in PREFIX/share/tonaro, keeps its settings in the
// user's configuration folder instead of that read-only folder, offers a
// language file the user added to their own data folder, and a file opened
// through the desktop entry reaches the running copy.

#include "Command.h"
#include "app/settings/Languages.h"
#include "app/settings/SettingsFile.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/system/AppIdentity.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"
#include "tests/app/support/AudioFixtures.h"
#include "tests/app/support/ChildSpawn.h"
#include "tests/app/support/DebugLog.h"
#include "tests/app/support/ProgramDriver.h"
#include "tests/support/Utf16Bytes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace tonaro;
using namespace tonaro::testing;

constexpr const char* child_marker = "TONARO_TEST_INSTALLED_CHILD";

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::u16string device(const fs::path& host) { return pelmo::device_path(host.string()); }

// The folders of one test: the installed tree and a user's home with its
// XDG folders.
struct Layout {
    fs::path work;
    fs::path root() const { return work / "root"; }
    fs::path bin() const { return root() / "usr/bin"; }
    fs::path program_folder() const { return root() / "usr/share/tonaro"; }
    fs::path home() const { return work / "home"; }
    fs::path config() const { return work / "home/config"; }
    fs::path data() const { return work / "home/data"; }
    fs::path runtime() const
    {
        // Socket addresses are short: the private folder lives in /tmp.
        return fs::temp_directory_path()
            / ("tonaro-i" + std::to_string(std::hash<std::string>()(work.string()) % 1000000007));
    }
    std::map<std::string, std::string> environment() const
    {
        return { { "HOME", home().string() }, { "XDG_CONFIG_HOME", config().string() },
            { "XDG_DATA_HOME", data().string() }, { "XDG_RUNTIME_DIR", runtime().string() },
            { "TONARO_REGISTRY", (work / "registry.ini").string() },
            { "TONARO_FOLDER_WINDOWS", (work / "music").string() } };
    }
};

Layout layout_for_current_test()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const char* work = std::getenv("TONARO_TEST_WORK");
    return { fs::path(work ? work : "/tmp/tonaro-installed-tests") / info->name() };
}

// `make install PREFIX=/usr DESTDIR=<root>` and the user's folders, fresh.
void install(const Layout& layout)
{
    fs::remove_all(layout.work);
    fs::remove_all(layout.runtime());
    for (const fs::path& folder :
        { layout.home(), layout.config(), layout.data(), layout.work / "music", layout.runtime() })
        fs::create_directories(folder);
    fs::permissions(layout.runtime(), fs::perms::owner_all);
    CommandOptions options;
    options.environment["DESTDIR"] = layout.root().string();
    CommandResult installed
        = run_command({ CMAKE_COMMAND_PATH, "--install", TONARO_BUILD_DIR_AT_BUILD, "--prefix", "/usr" },
            options);
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
    ASSERT_TRUE(fs::is_directory(layout.program_folder() / "skins"));
}

std::vector<std::string> files_under(const fs::path& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files.push_back(fs::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

// True in the child, which runs as a program installed in the layout: this
// test program hard-linked into its bin folder (or `folder`). False in the
// parent, which records a failure unless the child passed.
bool run_as_installed(const Layout& layout, const fs::path& folder = {})
{
    if (std::getenv(child_marker))
        return true;
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path linked = (folder.empty() ? layout.bin() : folder) / self.filename();
    link_or_copy(self, linked);

    std::map<std::string, std::string> variables = own_environment();
    for (const auto& [name, value] : layout.environment())
        variables[name] = value;
    variables[child_marker] = "1";
    if (const std::optional<int> status = run_current_test(linked, variables)) {
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
            << "the installed copy failed (status " << *status << ")";
    }
    return false;
}

TEST(InstalledProgram, FindsItsFolderKeepsSettingsWithTheUserAndOffersTheirLanguage)
{
    const Layout layout = layout_for_current_test();
    if (!std::getenv(child_marker)) {
        install(layout);
        // The user's own language: English with one text of its own.
        std::string english = read_file(layout.program_folder() / "English.lng");
        fs::create_directories(layout.data() / "tonaro");
        std::ofstream(layout.data() / "tonaro" / "Mine.lng", std::ios::binary)
            << english << "\r\nMenu_Exit Leave\r\n";
        // A language of the program folder wins over the user's of the same name.
        std::ofstream(layout.data() / "tonaro" / "English.lng", std::ios::binary) << "Menu_Exit Nope\r\n";
    }
    const std::vector<std::string> installed_before
        = std::getenv(child_marker) ? std::vector<std::string> {} : files_under(layout.root());
    if (!run_as_installed(layout)) {
        // The parent: the read-only program folder is as it was installed,
        // and the settings went to the user's configuration folder.
        std::vector<std::string> installed_after = files_under(layout.root());
        installed_after
            .erase(std::remove(installed_after.begin(), installed_after.end(),
                       (fs::path("usr/bin") / fs::read_symlink("/proc/self/exe").filename()).string()),
                installed_after.end());
        EXPECT_EQ(installed_after, installed_before);
        const std::string settings = read_file(layout.config() / "tonaro" / "Settings.ini");
        EXPECT_EQ(settings.rfind(utf16le(u"Language Mine\n"), 0), 0u)
            << "Settings.ini starts with the language";
        return;
    }

    // The child: the installed copy.
    EXPECT_EQ(pelmo::app_path(), device(layout.program_folder()));
    EXPECT_EQ(pelmo::app_full_name(), device(fs::read_symlink("/proc/self/exe")));
    EXPECT_FALSE(pelmo::app_path_is_writable());
    EXPECT_EQ(pelmo::expand(settings_path()), device(layout.config() / "tonaro" / "Settings.ini"));
    EXPECT_EQ(language_names(),
        (std::vector<std::u16string> { u"Deutsch", u"English", u"Mine", u"Русский" }));
    EXPECT_EQ(pelmo::expand(language_file(u"English")), device(layout.program_folder() / "English.lng"));

    run_program({}, [](Session& s) {
        // The skin and the languages of the program folder are in use.
        EXPECT_EQ(s.ui([&] { return s.form().properties().translate(u"Menu_Exit"); }), u"Exit");
        // Menu, its languages, the third of Deutsch, English, Mine, Русский.
        s.soft_right();
        s.key(pelmo::platform::VK_DOWN);
        s.key(pelmo::platform::VK_RIGHT);
        for (int i = 0; i < 3; ++i)
            s.key(pelmo::platform::VK_DOWN);
        s.key(pelmo::platform::VK_RETURN);
        ASSERT_TRUE(s.wait([&] { return s.form().language() == u"Mine"; }));
        EXPECT_EQ(s.ui([&] { return s.form().properties().translate(u"Menu_Exit"); }), u"Leave");
    });
}

// A copy that carries its skins beside itself is portable wherever it
// lies, even in a folder named bin above an installed data folder; a bin
// folder without that data folder is simply the program folder.
TEST(InstalledProgram, APortableCopyKeepsItsOwnFolder)
{
    const Layout layout = layout_for_current_test();
    const fs::path portable = layout.work / "portable" / "bin";
    const fs::path bare = layout.work / "bare" / "bin";
    if (!std::getenv(child_marker)) {
        install(layout);
        fs::create_directories(portable);
        fs::create_directories(bare);
        fs::create_directory_symlink(layout.program_folder() / "skins", portable / "skins");
        fs::create_directories(layout.work / "portable" / "share" / "tonaro");
    }
    for (const fs::path& folder : { portable, bare }) {
        if (!std::getenv(child_marker)) {
            setenv("TONARO_TEST_EXPECTED_FOLDER", folder.c_str(), 1);
            run_as_installed(layout, folder);
            continue;
        }
        if (std::getenv("TONARO_TEST_EXPECTED_FOLDER") != folder.string())
            continue;
        EXPECT_EQ(pelmo::app_path(), device(folder));
        EXPECT_TRUE(pelmo::app_path_is_writable());
        EXPECT_EQ(pelmo::expand(settings_path()), device(folder / "Settings.ini"));
    }
}

// The installed program itself, started as the desktop starts it: from
// the desktop entry's Exec line, once without a file and once with one,
// which the second start hands to the first.
TEST(InstalledProgram, OpeningAFileThroughTheDesktopEntryReachesTheRunningCopy)
{
#ifndef TONARO_PROGRAM
    GTEST_SKIP() << "the program is not built";
#else
    const Layout layout = layout_for_current_test();
    install(layout);
    std::ofstream(layout.work / "registry.ini") << "[HKEY_CURRENT_USER\\Software\\ZEMA]\nLog=dword:1\n";
    const fs::path song = layout.work / "music" / "song one.wav";
    fs::copy_file(make_audio(Format::Pcm, 3.0, "installed.wav"), song);

    // The Exec line of the installed desktop entry, its %f replaced by the file.
    const std::string entry
        = read_file(layout.root() / "usr/share/applications" / (std::string(TONARO_APP_ID) + ".desktop"));
    const size_t exec = entry.find("\nExec=");
    ASSERT_NE(exec, std::string::npos);
    const std::string command = entry.substr(exec + 6, entry.find('\n', exec + 1) - exec - 6);
    ASSERT_EQ(command, "tonaro %f");

    std::map<std::string, std::string> environment = layout.environment();
    environment["PATH"] = layout.bin().string() + ":" + std::getenv("PATH");
    environment["SDL_VIDEODRIVER"] = "offscreen";
    environment["SDL_AUDIODRIVER"] = "dummy";
    std::vector<std::string> strings;
    for (char** e = environ; *e; ++e) {
        std::string name = std::string(*e).substr(0, std::string(*e).find('='));
        if (!environment.count(name) && name != "SDL_NO_SIGNAL_HANDLERS")
            strings.push_back(*e);
    }
    for (const auto& [name, value] : environment)
        strings.push_back(name + "=" + value);
    std::vector<char*> env = null_closed(strings);
    // As a desktop runs an Exec line: the program looked up on the session's PATH.
    auto on_path = [&](const std::string& name) {
        std::istringstream folders(environment["PATH"]);
        for (std::string folder; std::getline(folders, folder, ':');)
            if (access((fs::path(folder) / name).c_str(), X_OK) == 0)
                return (fs::path(folder) / name).string();
        return name;
    };
    auto start = [&](std::vector<std::string> arguments) {
        arguments[0] = on_path(arguments[0]);
        EXPECT_EQ(arguments[0], (layout.bin() / "tonaro").string());
        std::vector<char*> argv = null_closed(arguments);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), env.data()), 0);
        return pid;
    };
    const fs::path log_file = layout.runtime() / "tonaro" / "tonaro.txt";
    auto wait_log = [&](const std::string& text) { return wait_debug_log(log_file, text, 30); };

    const pid_t first = start({ "tonaro" });
    ASSERT_TRUE(wait_log("Form::do_modal: 2")) << "the installed program started and found its skin";
    const pid_t second = start({ "tonaro", song.string() });
    EXPECT_EQ(wait_exit(second, 30), 0);
    EXPECT_TRUE(wait_log("Marking::begin_marking " + pelmo::to_utf8(device(song))));
    kill(first, SIGTERM);
    EXPECT_EQ(wait_exit(first, 30), 0);
    EXPECT_FALSE(fs::exists(layout.program_folder() / "Settings.ini"));
    const std::string settings = read_file(layout.config() / "tonaro" / "Settings.ini");
    EXPECT_NE(settings.find(utf16le(u"SelectedPath " + device(song) + u"\n").substr(2)), std::string::npos);
#endif
}

}
