// The built program, started as a person starts it: options that print
// and end, a missing display, a second start handing its file to the
// first, and SIGTERM or SIGINT ending it as "Exit" does.

#include "tests/app/support/AudioFixtures.h"
#include "tests/app/support/ChildSpawn.h"
#include "tests/app/support/DebugLog.h"
#include "tests/app/support/DisplayServers.h"
#include "tests/app/support/ProgramFolder.h"
#include "tests/support/Utf16Bytes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"

namespace fs = std::filesystem;
using namespace tonaro::testing;

namespace {

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A program folder of the built program: the executable linked in, the
// skins and languages, a music folder; the environment of a desktop
// session without a display unless `headless`.
class InstalledProgram {
public:
    explicit InstalledProgram(bool headless = true)
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const char* work = std::getenv("TONARO_TEST_WORK");
        m_folder = fs::path(work ? work : "/tmp/tonaro-process-tests") / info->name();
        fs::remove_all(m_folder);
        fs::create_directories(m_folder / "music");
        link_or_copy(TONARO_PROGRAM, m_folder / "tonaro");
        ProgramFolder folder(m_folder);
        folder.add_skins();
        folder.add_languages();
        folder.write("registry.ini", "[HKEY_CURRENT_USER\\Software\\ZEMA]\nLog=dword:1\n");
        m_runtime = fs::temp_directory_path()
            / ("tonaro-p" + std::to_string(std::hash<std::string>()(m_folder.string()) % 1000000007));
        fs::remove_all(m_runtime);
        fs::create_directories(m_runtime);
        fs::permissions(m_runtime, fs::perms::owner_all);

        m_environment = own_environment();
        // As a desktop starts it: SDL would take SIGINT and SIGTERM itself.
        for (const char* gone : { "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_NO_SIGNAL_HANDLERS" })
            m_environment.erase(gone);
        if (headless)
            m_environment["SDL_VIDEODRIVER"] = "offscreen";
        m_environment["SDL_AUDIODRIVER"] = "dummy";
        m_environment["TONARO_REGISTRY"] = (m_folder / "registry.ini").string();
        m_environment["XDG_RUNTIME_DIR"] = m_runtime.string();
        m_environment["HOME"] = m_folder.string();
        m_environment["TONARO_FOLDER_WINDOWS"] = (m_folder / "music").string();
    }

    const fs::path& folder() const { return m_folder; }
    // The private runtime folder it is started with (XDG_RUNTIME_DIR).
    const fs::path& runtime() const { return m_runtime; }
    void set_variable(const std::string& name, const std::string& value) { m_environment[name] = value; }
    fs::path log_file() const { return m_runtime / "tonaro" / "tonaro.txt"; }

    // Starts the program; its output goes to files named after `tag`.
    pid_t start(const std::vector<std::string>& arguments, const std::string& tag, const fs::path& cwd = {})
    {
        std::vector<std::string> args { (m_folder / "tonaro").string() };
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv = null_closed(args);
        std::vector<std::string> env_strings = environment_strings(m_environment);
        std::vector<char*> env = null_closed(env_strings);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = (m_folder / (tag + ".out")).string(),
                          err = (m_folder / (tag + ".err")).string();
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
            0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
            0644);
        if (!cwd.empty())
            posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        return pid;
    }
    std::string output(const std::string& tag) const { return read_file(m_folder / (tag + ".out")); }
    std::string errors(const std::string& tag) const { return read_file(m_folder / (tag + ".err")); }

    // The exit code, or -1 when the process did not end in time (it is
    // then killed).
    static int wait_exit(pid_t pid, double seconds = 20) { return tonaro::testing::wait_exit(pid, seconds); }

    // Until the log holds the text.
    bool wait_log(const std::string& text, double seconds = 20) const
    {
        return wait_debug_log(log_file(), text, seconds);
    }

private:
    fs::path m_folder;
    fs::path m_runtime;
    std::map<std::string, std::string> m_environment;
};

}

TEST(Process, HelpAndVersionPrintAndEndWithoutADisplay)
{
    InstalledProgram program(false);
    const pid_t help = program.start({ "--help" }, "help");
    EXPECT_EQ(InstalledProgram::wait_exit(help), 0);
    EXPECT_NE(program.output("help").find("Usage: tonaro [FILE]"), std::string::npos);
    const pid_t version = program.start({ "--version" }, "version");
    EXPECT_EQ(InstalledProgram::wait_exit(version), 0);
    EXPECT_EQ(program.output("version").rfind("tonaro ", 0), 0u);
    const pid_t wrong = program.start({ "--frobnicate" }, "wrong");
    EXPECT_EQ(InstalledProgram::wait_exit(wrong), 2);
    EXPECT_NE(program.errors("wrong").find("unknown option --frobnicate"), std::string::npos);
}

TEST(Process, WithoutADisplayItSaysSoInOneLineAndEnds)
{
    InstalledProgram program(false);
    const pid_t pid = program.start({}, "nodisplay");
    EXPECT_EQ(InstalledProgram::wait_exit(pid), 1);
    const std::string errors = program.errors("nodisplay");
    EXPECT_NE(errors.find("no display"), std::string::npos);
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
    EXPECT_FALSE(fs::exists(program.folder() / "Settings.ini"));
}

// Two real processes: the second start hands its file to the first and
// ends; the first opens it in the start stage. SIGTERM then ends the
// first as "Exit" does: the settings are written, the exit code is 0.
TEST(Process, ASecondStartHandsItsFileToTheFirstAndSigtermEndsLikeExit)
{
    InstalledProgram program;
    fs::copy_file(make_audio(Format::Pcm, 3.0, "process.wav"), program.folder() / "music" / "song.wav");
    const pid_t first = program.start({}, "first");
    ASSERT_TRUE(program.wait_log("Form::do_modal: 2"));
    // A relative path, from the second start's own folder.
    const pid_t second = program.start({ "song.wav" }, "second", program.folder() / "music");
    EXPECT_EQ(InstalledProgram::wait_exit(second), 0);
    const std::string song
        = pelmo::to_utf8(pelmo::device_path((program.folder() / "music" / "song.wav").string()));
    EXPECT_TRUE(program.wait_log("Marking::begin_marking " + song));
    kill(first, SIGTERM);
    EXPECT_EQ(InstalledProgram::wait_exit(first), 0);
    const std::string settings = read_file(program.folder() / "Settings.ini");
    EXPECT_NE(settings.find(utf16le(u"SelectedPath " + pelmo::from_utf8(song) + u"\n", false)),
        std::string::npos);
}

TEST(Process, SigintEndsLikeExitAndAFileArgumentOpensAtOnce)
{
    InstalledProgram program;
    fs::copy_file(make_audio(Format::Vorbis, 3.0, "process.ogg"), program.folder() / "music" / "tune.ogg");
    const pid_t pid = program.start({ (program.folder() / "music" / "tune.ogg").string() }, "sigint");
    const std::string tune
        = pelmo::to_utf8(pelmo::device_path((program.folder() / "music" / "tune.ogg").string()));
    ASSERT_TRUE(program.wait_log("Marking::begin_marking " + tune));
    kill(pid, SIGINT);
    EXPECT_EQ(InstalledProgram::wait_exit(pid), 0);
    EXPECT_NE(read_file(program.folder() / "Settings.ini").find(utf16le(u"Language English\n", false)),
        std::string::npos);
}

// On a Wayland desktop the program is a Wayland client of its own (SDL's
// wayland driver, no X server in between for it): it shows its first frame
// and takes the keys the compositor's seat delivers. The compositor shows
// its output on an X server here, so that xdotool's keys reach its seat.
TEST(Process, ItRunsAsAWaylandClientShowingItsScreenAndTakingKeys)
{
    InstalledProgram program(false);
    for (const char* name : { "a.wav", "b.wav" })
        fs::copy_file(make_audio(Format::Pcm, 3.0, "wayland.wav"), program.folder() / "music" / name);
    std::string why_not;
    const auto x = XServer::start(1024, 900, why_not);
    ASSERT_TRUE(x) << why_not;
    const auto weston = WaylandCompositor::start(*x, 600, 800, program.runtime(), why_not);
    ASSERT_TRUE(weston) << why_not;
    program.set_variable("SDL_VIDEODRIVER", "wayland");
    program.set_variable("WAYLAND_DISPLAY", weston->socket());
    const pid_t pid = program.start({}, "wayland");
    ASSERT_TRUE(program.wait_log("driver wayland"));
    ASSERT_TRUE(program.wait_log("Screen: first frame shown"));
    ASSERT_TRUE(program.wait_log("Form::do_modal: 2"));
    // Past the way up and a.wav to b.wav, and Enter starts marking it.
    EXPECT_TRUE(x->xdotool({ "key", "--delay", "50", "Down", "Down", "Return" }));
    const std::string song
        = pelmo::to_utf8(pelmo::device_path((program.folder() / "music" / "b.wav").string()));
    EXPECT_TRUE(program.wait_log("Marking::begin_marking " + song));
    kill(pid, SIGTERM);
    EXPECT_EQ(InstalledProgram::wait_exit(pid), 0);
}
