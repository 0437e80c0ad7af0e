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

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "pelmo/platform/shell/InstanceSocket.h"
#include "pelmo/skin/PngDecoder.h"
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
    void unset_variable(const std::string& name) { m_environment.erase(name); }
    // The running copy's channel, where later starts hand over.
    fs::path channel() const { return m_runtime / "tonaro" / "PelmoClass_Tonaro.sock"; }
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

// `--help` names every format the browser lists.
TEST(Process, HelpNamesEveryFormat)
{
    InstalledProgram program(false);
    const pid_t help = program.start({ "--help" }, "help");
    EXPECT_EQ(InstalledProgram::wait_exit(help), 0);
    const std::string text = program.output("help");
    for (const char* format : { "MP3", "WAV", "Ogg Vorbis", "Musepack", "FLAC", "Opus" })
        EXPECT_NE(text.find(format), std::string::npos) << format;
}

// A device setting that is no value of its variable is named in one line
// and the program runs with the default.
TEST(Process, AnInvalidDeviceSettingIsNamedAndTheDefaultUsed)
{
    const struct {
        const char* name;
        const char* value;
    } cases[] = { { "TONARO_SCREEN", "abc" }, { "TONARO_ZOOM", "9" }, { "TONARO_EDITION", "tablet" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledProgram program;
        program.set_variable(c.name, c.value);
        const pid_t pid = program.start({}, "run");
        ASSERT_TRUE(program.wait_log("Form::do_modal: 2"));
        kill(pid, SIGTERM);
        EXPECT_EQ(InstalledProgram::wait_exit(pid), 0);
        const std::string errors = program.errors("run");
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_EQ(errors.rfind(std::string("tonaro: ") + c.name + "=" + c.value + " ", 0), 0u) << errors;
        EXPECT_NE(errors.find(" is used\n"), std::string::npos) << errors;
    }
}

// A screen smaller than every layout: one line, and no program.
TEST(Process, AScreenSmallerThanEveryLayoutIsRefusedInOneLine)
{
    for (const char* screen : { "100x100", "175x400", "300x170" }) {
        SCOPED_TRACE(screen);
        InstalledProgram program;
        program.set_variable("TONARO_SCREEN", screen);
        const pid_t pid = program.start({}, "small");
        EXPECT_EQ(InstalledProgram::wait_exit(pid), 1);
        const std::string errors = program.errors("small");
        EXPECT_EQ(errors,
            std::string("tonaro: TONARO_SCREEN=") + screen
                + " is smaller than the smallest screen Tonaro has a layout for (176x220)\n");
        EXPECT_FALSE(fs::exists(program.folder() / "Settings.ini"));
    }
}

namespace {

// The resident memory of a process, in bytes (0 when it cannot be read).
double resident_bytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atof(line.c_str() + 6) * 1024;
    }
    return 0;
}

size_t count_of(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

}

namespace {

// A started copy that a failing test must not leave running: killed at the
// end of the scope unless it has been waited for.
struct Started {
    pid_t pid;
    ~Started()
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

}

// A flood of hand-overs while a message box waits for its answer: each
// waits instead of opening a box inside the box, so memory stays flat and
// SIGTERM still ends the program at once.
TEST(Process, HundredsOfHandOversDuringAMessageBoxOpenNoMoreBoxes)
{
    InstalledProgram program;
    const fs::path fifo = program.folder() / "music" / "pipe.mp3";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::copy_file(make_audio(Format::Pcm, 3.0, "process.wav"), program.folder() / "music" / "song.wav");
    const pid_t first = program.start({}, "first");
    const Started first_guard { first };
    ASSERT_TRUE(program.wait_log("Form::do_modal: 2"));
    // A real later start hands the pipe over: "This file cannot be played".
    const pid_t second = program.start({ fifo.string() }, "second");
    const Started second_guard { second };
    EXPECT_EQ(InstalledProgram::wait_exit(second), 0);
    ASSERT_TRUE(program.wait_log("FormMain::report "));
    const double before = resident_bytes(first);
    ASSERT_GT(before, 0);
    const std::u16string pipe = pelmo::device_path(fifo.string());
    const std::u16string song = pelmo::device_path((program.folder() / "music" / "song.wav").string());
    for (int i = 0; i < 500; ++i) {
        const auto result = pelmo::platform::send_hand_over(program.channel().string(), i % 2 ? song : pipe,
            pelmo::platform::steady_ms() + 5000);
        ASSERT_EQ(result, pelmo::platform::HandOverResult::Delivered) << i;
    }
    // And a few more as real starts.
    for (int i = 0; i < 3; ++i) {
        const pid_t later = program.start({ fifo.string() }, "later");
        const Started later_guard { later };
        EXPECT_EQ(InstalledProgram::wait_exit(later), 0);
    }
    const double after = resident_bytes(first);
    EXPECT_LT(after - before, 24e6) << "memory grew from " << before << " to " << after << " bytes";
    const std::string log = read_debug_log(program.log_file());
    EXPECT_EQ(count_of(log, "FormMain::report "), 1u) << "a box opened inside the box";
    // SIGTERM ends it promptly, as "Exit" does.
    kill(first, SIGTERM);
    EXPECT_EQ(InstalledProgram::wait_exit(first, 3), 0);
    EXPECT_TRUE(fs::exists(program.folder() / "Settings.ini"));
}

TEST(Process, SighupEndsLikeExit)
{
    InstalledProgram program;
    const pid_t pid = program.start({}, "sighup");
    const Started pid_guard { pid };
    ASSERT_TRUE(program.wait_log("Form::do_modal: 2"));
    kill(pid, SIGHUP);
    EXPECT_EQ(InstalledProgram::wait_exit(pid), 0);
    EXPECT_NE(read_file(program.folder() / "Settings.ini").find(utf16le(u"Language English\n", false)),
        std::string::npos);
}

namespace {

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}

// A later start whose command line the running copy does not take (it is
// stopped, or a folder was planted at its channel's name) gives up within
// the hand-over deadline, says so, and ends with a failure.
TEST(Process, AStartNotHandedOverEndsWithAFailureWithinTheDeadline)
{
    const int deadline_ms = 1500;
    const struct {
        const char* name;
        bool stop; // else a folder at the socket's name
    } cases[] = { { "the running copy is stopped", true }, { "a folder at the socket's name", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledProgram program;
        program.set_variable("TONARO_INSTANCE_DEADLINE_MS", std::to_string(deadline_ms));
        fs::copy_file(make_audio(Format::Pcm, 3.0, "process.wav"), program.folder() / "music" / "song.wav");
        const pid_t first = program.start({}, "first");
        const Started first_guard { first };
        ASSERT_TRUE(program.wait_log("Form::do_modal: 2"));
        if (c.stop) {
            ASSERT_EQ(kill(first, SIGSTOP), 0);
        } else {
            ASSERT_TRUE(fs::remove(program.channel()));
            fs::create_directory(program.channel());
        }
        const auto start = std::chrono::steady_clock::now();
        const pid_t second = program.start({ (program.folder() / "music" / "song.wav").string() }, "second");
        const Started second_guard { second };
        const int code = InstalledProgram::wait_exit(second, 30);
        const double waited = seconds_since(start);
        EXPECT_EQ(code, 1);
        EXPECT_NE(program.errors("second").find("did not take the command line"), std::string::npos)
            << program.errors("second");
        // The deadline, and what starting the program takes.
        EXPECT_LT(waited, 2 * deadline_ms / 1000.0);
        if (c.stop)
            kill(first, SIGCONT);
        kill(first, SIGTERM);
        EXPECT_EQ(InstalledProgram::wait_exit(first), 0);
    }
}

namespace {

std::string host_name()
{
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

}

// A channel folder that must be refused (a link planted at the runtime
// folder, or a folder of another user at the shared temporary folder's
// name): the channel moves to a private folder in the user's cache, and a
// later start still hands its file to the one running copy.
TEST(Process, ARefusedChannelFolderStillGivesOneCopyThatTakesTheFile)
{
    const struct {
        const char* name;
        std::function<void(InstalledProgram&)> refuse;
    } cases[] = {
        { "a link at the runtime folder",
            [](InstalledProgram& program) {
                fs::create_directories(program.folder() / "elsewhere");
                fs::create_directory_symlink(program.folder() / "elsewhere", program.runtime() / "tonaro");
            } },
        { "a planted folder in a shared temporary folder",
            [](InstalledProgram& program) {
                const fs::path shared = program.folder() / "tmp";
                fs::create_directories(shared);
                fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
                const fs::path planted = shared / ("tonaro-" + std::to_string(getuid()));
                fs::create_directories(planted);
                fs::permissions(planted, fs::perms::all);
                if (getuid() == 0) {
                    EXPECT_EQ(chown(planted.c_str(), 65534, 65534), 0);
                }
                program.unset_variable("XDG_RUNTIME_DIR");
                program.set_variable("TMPDIR", shared.string());
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstalledProgram program;
        c.refuse(program);
        fs::copy_file(make_audio(Format::Pcm, 3.0, "process.wav"), program.folder() / "music" / "song.wav");
        const fs::path fallback = program.folder() / ".cache" / "tonaro" / ("instance-" + host_name());
        const pid_t first = program.start({}, "first");
        const Started first_guard { first };
        // The channel in the cache shows that the first copy has started.
        for (int i = 0; i < 2000 && !fs::exists(fallback / "PelmoClass_Tonaro.sock"); ++i)
            usleep(10000);
        ASSERT_TRUE(fs::exists(fallback / "PelmoClass_Tonaro.sock"));
        EXPECT_EQ(fs::status(fallback).permissions() & fs::perms::all, fs::perms::owner_all);
        const fs::path song = program.folder() / "music" / "song.wav";
        const pid_t second = program.start({ song.string() }, "second");
        const Started second_guard { second };
        EXPECT_EQ(InstalledProgram::wait_exit(second), 0) << program.errors("second");
        // The first copy took it: the file is selected when it ends.
        kill(first, SIGTERM);
        EXPECT_EQ(InstalledProgram::wait_exit(first), 0);
        const std::u16string selected = u"SelectedPath " + pelmo::device_path(song.string()) + u"\n";
        EXPECT_NE(read_file(program.folder() / "Settings.ini").find(utf16le(selected, false)),
            std::string::npos);
    }
}

// Without any channel folder (the runtime folder a link, the cache's folder
// one others may write into) the lock in the config folder still keeps one
// copy per display: a later start on the same display ends with a failure,
// one on another display runs.
TEST(Process, WithoutAnyChannelFolderOneCopyRunsPerDisplay)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP()
        << "a real display's program under the address sanitizer ends with 1 here: run in the plain build";
#endif
    InstalledProgram program;
    fs::create_directories(program.folder() / "elsewhere");
    fs::create_directory_symlink(program.folder() / "elsewhere", program.runtime() / "tonaro");
    fs::create_directories(program.folder() / ".cache" / "tonaro");
    fs::permissions(program.folder() / ".cache" / "tonaro", fs::perms::all);
    program.set_variable("TONARO_INSTANCE_DEADLINE_MS", "1500");
    program.set_variable("XDG_CONFIG_HOME", (program.folder() / ".config").string());
    program.set_variable("DISPLAY", ":71");
    const pid_t first = program.start({}, "first");
    const Started first_guard { first };
    const fs::path config = program.folder() / ".config" / "tonaro";
    const fs::path life = config / ("PelmoClass_Tonaro-" + host_name() + "-_71.run");
    for (int i = 0; i < 2000 && !fs::exists(life); ++i)
        usleep(10000);
    ASSERT_TRUE(fs::exists(life));
    const pid_t same = program.start({}, "same");
    const Started same_guard { same };
    EXPECT_EQ(InstalledProgram::wait_exit(same, 30), 1);
    EXPECT_EQ(kill(first, 0), 0) << "the first copy is still the one running";
    program.set_variable("DISPLAY", ":72");
    const pid_t other = program.start({}, "other");
    const Started other_guard { other };
    const fs::path other_life = config / ("PelmoClass_Tonaro-" + host_name() + "-_72.run");
    for (int i = 0; i < 2000 && !fs::exists(other_life); ++i)
        usleep(10000);
    ASSERT_TRUE(fs::exists(other_life));
    EXPECT_EQ(kill(other, 0), 0) << "the copy of the other display runs";
    for (const pid_t pid : { first, other }) {
        kill(pid, SIGTERM);
        EXPECT_EQ(InstalledProgram::wait_exit(pid), 0);
    }
    const std::string said = program.errors("first");
    EXPECT_NE(said.find("no private folder for the single-instance channel"), std::string::npos) << said;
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

// On a phone-sized display (upright, at most 1080 pixels across) the screen
// is the display's own: full screen at 720 x 1440, its tall layout at scale
// 2, not a 480 x 640 screen enlarged; turned, it follows. F12 saves what
// the window shows.
TEST(Process, OnAPhoneSizedDisplayTheScreenFillsItWithTheTallLayoutAtScaleTwoAndTurns)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP()
        << "a real display's program under the address sanitizer ends with 1 here: run in the plain build";
#endif
    InstalledProgram program(false);
    fs::copy_file(make_audio(Format::Pcm, 1.0, "phone.wav"), program.folder() / "music" / "a.wav");
    std::string why_not;
    const auto x = XServer::start(720, 1440, why_not);
    ASSERT_TRUE(x) << why_not;
    program.set_variable("DISPLAY", x->display());
    const pid_t pid = program.start({}, "phone", program.folder());
    ASSERT_TRUE(program.wait_log("Screen: 720x1440 zoom 1 sharp zoom 1 full screen driver x11"));
    ASSERT_TRUE(program.wait_log("Skin: scale 2 for 720x1440"));
    ASSERT_TRUE(program.wait_log("Screen: first frame shown"));
    ASSERT_TRUE(program.wait_log("Form::do_modal: 2"));
    EXPECT_TRUE(x->xdotool({ "key", "F12" }));
    ASSERT_TRUE(program.wait_log("Screen: saved "));
    fs::path shot;
    for (const auto& entry : fs::directory_iterator(program.folder()))
        if (entry.path().extension() == ".png")
            shot = entry.path();
    ASSERT_FALSE(shot.empty());
    const std::string png = read_file(shot);
    const auto image = pelmo::decode_png(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 720);
    EXPECT_EQ(image->height, 1440);
    EXPECT_TRUE(program.wait_log("Screen: desktop window 720x1440"));
    // Turned, the compositor gives the full-screen window the display's new
    // size (Xvfb cannot turn; the window is given it by hand): the screen
    // follows with the landscape twin of the layout.
    EXPECT_TRUE(x->xdotool({ "search", "--sync", "--name", "^Tonaro$", "windowsize", "1440", "720" }));
    EXPECT_TRUE(program.wait_log("Screen: now 1440x720"));
    EXPECT_TRUE(program.wait_log("Skin: scale 2 for 1440x720"));
    kill(pid, SIGTERM);
    EXPECT_EQ(InstalledProgram::wait_exit(pid), 0);
}

// On a desktop the window keeps its size until the user gives it another:
// the screen then takes the window's size and the skin the nearest layout,
// as a rotation by F9 does (640 x 480 is the landscape layout at scale 2).
TEST(Process, AResizedWindowTakesTheNearestLayout)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP()
        << "a real display's program under the address sanitizer ends with 1 here: run in the plain build";
#endif
    InstalledProgram program(false);
    fs::copy_file(make_audio(Format::Pcm, 1.0, "resize.wav"), program.folder() / "music" / "a.wav");
    std::string why_not;
    const auto x = XServer::start(1024, 900, why_not);
    ASSERT_TRUE(x) << why_not;
    program.set_variable("DISPLAY", x->display());
    const pid_t pid = program.start({}, "resize");
    ASSERT_TRUE(program.wait_log("Screen: 480x640 zoom 1 sharp zoom 1 driver x11"));
    ASSERT_TRUE(program.wait_log("Screen: desktop window 480x640"));
    ASSERT_TRUE(program.wait_log("Form::do_modal: 2"));
    // Shown and drawn: the window manager-less server has mapped it.
    ASSERT_TRUE(program.wait_log("Screen: first frame shown"));
    EXPECT_TRUE(x->xdotool({ "search", "--sync", "--name", "^Tonaro$", "windowsize", "640", "480" }));
    EXPECT_TRUE(program.wait_log("Screen: the window is now 640x480"));
    EXPECT_TRUE(program.wait_log("Screen: now 640x480"));
    EXPECT_TRUE(program.wait_log("Skin: scale 2 for 640x480"));
    kill(pid, SIGTERM);
    EXPECT_EQ(InstalledProgram::wait_exit(pid), 0);
}

// The same on a phone's Wayland compositor: an output of 720 x 1440 is the
// screen, full screen, at the tall layout's scale.
TEST(Process, UnderWaylandAPhoneSizedOutputIsTheScreen)
{
    InstalledProgram program(false);
    fs::copy_file(make_audio(Format::Pcm, 1.0, "phone.wav"), program.folder() / "music" / "a.wav");
    std::string why_not;
    const auto x = XServer::start(1024, 1600, why_not);
    ASSERT_TRUE(x) << why_not;
    const auto weston = WaylandCompositor::start(*x, 720, 1440, program.runtime(), why_not);
    ASSERT_TRUE(weston) << why_not;
    program.set_variable("SDL_VIDEODRIVER", "wayland");
    program.set_variable("WAYLAND_DISPLAY", weston->socket());
    const pid_t pid = program.start({}, "wayland-phone");
    ASSERT_TRUE(program.wait_log("Screen: 720x1440 zoom 1 sharp zoom 1 full screen driver wayland"));
    ASSERT_TRUE(program.wait_log("Skin: scale 2 for 720x1440"));
    ASSERT_TRUE(program.wait_log("Screen: first frame shown"));
    kill(pid, SIGTERM);
    EXPECT_EQ(InstalledProgram::wait_exit(pid), 0);
}

// The phones' layouts are the Pocket PC edition's: the Smartphone edition
// keeps its own screen on a phone-sized display and runs there.
TEST(Process, TheSmartphoneEditionKeepsItsScreenOnAPhoneSizedDisplay)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP()
        << "a real display's program under the address sanitizer ends with 1 here: run in the plain build";
#endif
    InstalledProgram program(false);
    fs::copy_file(make_audio(Format::Pcm, 1.0, "phone.wav"), program.folder() / "music" / "a.wav");
    std::string why_not;
    const auto x = XServer::start(720, 1440, why_not);
    ASSERT_TRUE(x) << why_not;
    program.set_variable("DISPLAY", x->display());
    program.set_variable("TONARO_EDITION", "smartphone");
    const pid_t pid = program.start({}, "smartphone-on-phone");
    ASSERT_TRUE(program.wait_log("Screen: 480x640 zoom 1 sharp zoom 1 driver x11"));
    ASSERT_TRUE(program.wait_log("Form::do_modal: 2"));
    kill(pid, SIGTERM);
    EXPECT_EQ(InstalledProgram::wait_exit(pid), 0);
}
