// Publishing finished files, whole-file writes, file identity and the
// desktop opener: the building blocks that keep a user's files whole.

#include "pelmo/system/SafeFile.h"
#include "ChildProcess.h"
#include "pelmo/system/File.h"
#include "pelmo/system/FileIdentity.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Shell.h"
#include "support/StraceCalls.h"
#include "support/TestFolder.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace pelmo;
using namespace tonaro::testing;
namespace fs = std::filesystem;

namespace {

// Reads the whole file as raw bytes, or an empty string if it cannot be opened.
std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Entry names, sorted so the listing can be compared with a fixed vector.
std::vector<std::string> entries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A finished temporary file beside `target` holding `text`.
std::u16string finished(const std::string& target, const std::string& text)
{
    File file;
    // The temporary is opened into `file`. On failure the EXPECT reports it and the caller gets an
    // empty path.
    auto path = create_temporary_beside(device_path(target), file);
    EXPECT_TRUE(path.has_value());
    file.write(text.data(), text.size());
    return path.value_or(u"");
}

// Publishes without replacing to TONARO_RACE_TARGET; exit 0 when this
// process got the name, 3 when another had it.
const ChildRole racer("publish-racer", [] {
    std::string target = std::getenv("TONARO_RACE_TARGET");
    std::u16string temporary = finished(target, "from " + std::to_string(getpid()));
    // Each racer publishes its own finished temporary under the shared name. A loser removes its
    // temporary so that only the winner's file stays, and any other outcome exits 1.
    switch (publish_file(temporary, device_path(target), Publish::NeverReplace).status) {
    case Published::Done:
        return 0;
    case Published::TargetExists:
        ::unlink(host_path(temporary).c_str());
        return 3;
    case Published::Failed:
        break;
    }
    return 1;
});

// Writes and flushes a file, then replaces TONARO_WHOLE_TARGET whole.
const ChildRole durable_writer("durable-writer", [] {
    // The target's name with .flushed appended, so the trace test can tell this fsync apart from
    // those of the whole-file write.
    File file(device_path(std::string(std::getenv("TONARO_WHOLE_TARGET")) + ".flushed"), File::Write);
    bool ok = file.write("abc", 3) == 3 && file.flush();
    // Exits 0 only when the write, the flush and the whole-file replacement all succeed.
    return ok && write_whole_file(device_path(std::getenv("TONARO_WHOLE_TARGET")), "settings") ? 0 : 1;
});

}

TEST(SafeFile, TemporaryFilesAreHiddenUnpredictableAndNew)
{
    TestFolder folder;
    File first, second;
    // The first call asks for mode 0600, which is checked below; the second takes the default.
    auto a = create_temporary_beside(device_path(folder / "ring.mp3"), first, 0600);
    auto b = create_temporary_beside(device_path(folder / "ring.mp3"), second);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    // Strips the folder and its slash, leaving the bare file name.
    std::string name = host_path(*a).substr(folder.path().string().size() + 1);
    // The writer's process id and start time, then 16 random hex digits.
    const std::string prefix = ".ring.mp3.partial-" + std::to_string(getpid()) + "-";
    EXPECT_TRUE(name.starts_with(prefix)) << name;
    // Index of the first random digit. It must lie past the prefix with at least one start-time
    // character between them.
    const size_t random = name.rfind('-') + 1;
    EXPECT_GT(random, prefix.size() + 1) << name;
    EXPECT_EQ(name.size() - random, 16u) << name;
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef", random), std::string::npos) << name;
    struct stat info;
    ASSERT_EQ(stat(host_path(*a).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(first.is_open());
    // create_new never opens what is already there, a planted link least of all.
    std::ofstream(folder / "victim") << "precious";
    fs::create_symlink(folder / "victim", folder / "planted");
    File planted;
    EXPECT_FALSE(planted.create_new(device_path(folder / "planted")));
    // The reason for the refusal is kept on the File, for the caller to read.
    EXPECT_EQ(planted.last_error(), EEXIST);
    EXPECT_EQ(contents(folder / "victim"), "precious");
    // A folder that does not exist gives no temporary and says why.
    File nowhere;
    EXPECT_FALSE(create_temporary_beside(device_path(folder / "missing/ring.mp3"), nowhere));
    EXPECT_EQ(nowhere.last_error(), ENOENT);
}

TEST(SafeFile, PublishingReplacesOnlyWhenAsked)
{
    TestFolder folder;
    std::string target = folder / "ring.mp3";
    std::ofstream(target) << "yesterday";
    std::u16string temporary = finished(target, "today");
    // NeverReplace leaves an existing target untouched and reports TargetExists.
    EXPECT_EQ(publish_file(temporary, device_path(target), Publish::NeverReplace).status,
        Published::TargetExists);
    EXPECT_EQ(contents(target), "yesterday");
    EXPECT_EQ(contents(host_path(temporary)), "today") << "the temporary is kept for the caller";
    // Replace moves the same temporary over the target.
    EXPECT_EQ(publish_file(temporary, device_path(target), Publish::Replace).status, Published::Done);
    EXPECT_EQ(contents(target), "today");

    std::u16string fresh = finished(folder / "new.mp3", "new");
    EXPECT_EQ(publish_file(fresh, device_path(folder / "new.mp3"), Publish::NeverReplace).status,
        Published::Done);
    // Only the published names and the runtime entry remain, so no temporary was left behind.
    EXPECT_EQ(entries(folder.path()), (std::vector<std::string> { "new.mp3", "ring.mp3", "runtime" }));

    // A source that does not exist fails with ENOENT and a message.
    const PublishResult gone
        = publish_file(device_path(folder / "gone"), device_path(folder / "x"), Publish::Replace);
    EXPECT_EQ(gone.status, Published::Failed);
    EXPECT_EQ(gone.failure.error, ENOENT);
    EXPECT_FALSE(gone.failure.text.empty()) << "the reason travels with its words";
}

TEST(SafeFile, ManyProcessesPublishingOneNameLeaveOneWinner)
{
    TestFolder folder;
    std::string target = folder / "ring.mp3";
    // Children read the target from the environment, so it is set before they start and cleared
    // once all are reaped.
    setenv("TONARO_RACE_TARGET", target.c_str(), 1);
    std::vector<pid_t> children;
    // Six racers: exactly one must exit 0 and the other five must exit 3.
    for (int i = 0; i < 6; ++i)
        children.push_back(start_child("publish-racer"));
    std::map<int, int> outcomes;
    for (pid_t child : children)
        ++outcomes[wait_child(child)];
    unsetenv("TONARO_RACE_TARGET");
    EXPECT_EQ(outcomes[0], 1);
    EXPECT_EQ(outcomes[3], 5);
    // Whichever racer won, the target holds one whole "from <pid>" text.
    EXPECT_TRUE(contents(target).starts_with("from "));
    EXPECT_EQ(entries(folder.path()), (std::vector<std::string> { "ring.mp3", "runtime" }));
}

TEST(SafeFile, WholeFileWritesReplaceInOneStep)
{
    TestFolder folder;
    std::string target = folder / "Settings.ini";
    // The second write replaces the first and leaves nothing beside the target, as the listing
    // shows.
    ASSERT_TRUE(write_whole_file(device_path(target), "first", 0600));
    ASSERT_TRUE(write_whole_file(device_path(target), "second"));
    EXPECT_EQ(contents(target), "second");
    EXPECT_EQ(entries(folder.path()), (std::vector<std::string> { "Settings.ini", "runtime" }));
    EXPECT_FALSE(write_whole_file(device_path(folder / "missing/Settings.ini"), "x"));
}

// What the kernel was asked, in order: flush() is an fsync, and a whole-file
// write flushes the file before its rename and the folder after.
TEST(SafeFile, FlushAndWholeFileWritesReachTheDisk)
{
    // Skipped where strace is absent, since the whole check rests on its trace.
    if (std::system("strace -V > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed";
    TestFolder folder;
    std::string target = folder / "Settings.ini";
    std::string trace = folder / "trace.txt";
    setenv("TONARO_WHOLE_TARGET", target.c_str(), 1);
    // The leak checker cannot stop a traced process's threads: it is left out.
    std::string command = "TONARO_TEST_CHILD=durable-writer ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o '"
        + trace + "' -e trace=openat,fsync,fdatasync,rename,renameat,renameat2 /proc/"
        + std::to_string(getpid()) + "/exe";
    int status = std::system(command.c_str());
    unsetenv("TONARO_WHOLE_TARGET");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(contents(target), "settings");
    std::vector<std::string> events;
    for (const TracedCall& call : read_strace(trace)) {
        // Only syncs that succeeded count, each named by the path it synced. Anything unexpected
        // becomes "sync other", which breaks the expected sequence.
        if (call.is_sync && call.result == "0") {
            const std::string& what = call.synced;
            events.push_back(what == target + ".flushed"          ? "flush"
                    : what.find(".partial-") != std::string::npos ? "sync file"
                    : what == folder.path().string()              ? "sync folder"
                                                                  : "sync other");
        }
        // The closing quote makes the match the target's own name, not the .flushed file and not a
        // partial.
        if (call.line.find("rename") != std::string::npos
            && call.line.find("Settings.ini\"") != std::string::npos && call.result == "0")
            events.push_back("rename");
    }
    EXPECT_EQ(events, (std::vector<std::string> { "flush", "sync file", "rename", "sync folder" }));
}

TEST(FileIdentity, TheSameFileUnderAnyName)
{
    TestFolder folder;
    std::ofstream(folder / "song.wav") << "a";
    std::ofstream(folder / "other.wav") << "a";
    fs::create_directories(folder / "sub");
    // A hard link and a symbolic link both lead to song.wav. other.wav has equal contents but is a
    // different file, and the upper-case name is a different, missing name on this filesystem.
    fs::create_hard_link(folder / "song.wav", folder / "hard.wav");
    fs::create_symlink("song.wav", folder / "soft.wav");
    const std::string song = folder / "song.wav";
    struct Case {
        std::string other;
        bool same;
    } cases[] = {
        { song, true },
        { folder.path().string() + "/./song.wav", true },
        { folder / "sub/../song.wav", true },
        { folder / "hard.wav", true },
        { folder / "soft.wav", true },
        { folder / "other.wav", false },
        { folder / "SONG.WAV", false },
        { folder / "missing.wav", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(same_file(device_path(song), device_path(c.other)), c.same) << c.other;
    // A missing file is not the same as itself, because there is no file to compare.
    EXPECT_FALSE(same_file(device_path(folder / "missing.wav"), device_path(folder / "missing.wav")));
}

TEST(File, FlushReportsWhetherThereWasAFile)
{
    TestFolder folder;
    File file(device_path(folder / "a.bin"), File::Write);
    file.write("x", 1);
    EXPECT_TRUE(file.flush());
    File closed;
    // A File that was never opened has nothing to flush, so flush reports false.
    EXPECT_FALSE(closed.flush());
}

// The desktop opener gets an absolute path (a relative one could pass for
// an option) and starts with no signal blocked or ignored.
TEST(Shell, TheOpenerGetsAnAbsolutePathAndACleanSignalState)
{
    TestFolder folder;
    fs::create_directories(folder / "bin");
    std::string report = folder / "report.txt";
    {
        // The xdg-open script found first on PATH writes its first argument and the kernel's
        // blocked and ignored signal masks to a temporary. It then moves that file into place, so
        // the poll below never reads a half-written report.
        std::ofstream script(folder / "bin/xdg-open");
        script << "#!/bin/sh\n"
               << "printf 'arg=%s\\n' \"$1\" > '" << report << ".tmp'\n"
               << "grep -E '^Sig(Blk|Ign)' /proc/self/status >> '" << report << ".tmp'\n"
               << "mv '" << report << ".tmp' '" << report << "'\n";
    }
    fs::permissions(folder / "bin/xdg-open", fs::perms::owner_all);
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    // The test's bin folder goes first on PATH, so the script is found before any other opener.
    setenv("PATH", (folder / "bin" + ":" + path).c_str(), 1);
    char* here = getcwd(nullptr, 0);
    // The working folder becomes the test folder, so the relative name resolves inside it.
    ASSERT_EQ(chdir(folder.path().c_str()), 0);

    // SIGUSR1 is blocked and SIGUSR2 and SIGPIPE are ignored in the test process only while
    // execute_file runs, and all three are restored right after. The opener must not inherit them.
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    auto old_handler = std::signal(SIGUSR2, SIG_IGN);
    auto old_pipe = std::signal(SIGPIPE, SIG_IGN);
    // A relative name that begins with a dash.
    bool started = execute_file(u"-rf song.mp3", u"");
    std::signal(SIGUSR2, old_handler);
    std::signal(SIGPIPE, old_pipe);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    EXPECT_EQ(chdir(here), 0);
    std::free(here);
    setenv("PATH", path.c_str(), 1);
    ASSERT_TRUE(started);

    // Polls for the report for up to 5 seconds (500 rounds of 10 ms), because the opener runs on
    // its own.
    for (int i = 0; i < 500 && !fs::exists(report); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string text = contents(report);
    EXPECT_NE(text.find("arg=" + (folder / "-rf song.mp3") + "\n"), std::string::npos) << text;
    // Parses the hex mask after "Field:\t". A missing field yields all ones, so the checks below
    // fail.
    auto mask = [&](const std::string& field) {
        size_t at = text.find(field + ":\t");
        return at == std::string::npos ? ~0ull
                                       : std::stoull(text.substr(at + field.size() + 2, 16), nullptr, 16);
    };
    // Signal n is bit n - 1 of the masks the kernel shows.
    EXPECT_EQ(mask("SigBlk"), 0u) << text;
    // Only the two signals ignored above are checked. SIGPIPE, for example, is signal 13 and so
    // bit 12.
    EXPECT_EQ(mask("SigIgn") & ((1ull << (SIGUSR2 - 1)) | (1ull << (SIGPIPE - 1))), 0u) << text;
}

// The opener's verdict is the result: a viewer found (the opener ends
// well, or is still at work), none found (it ends with a failure), or no
// opener at all.
TEST(Shell, OpeningAFileSaysWhetherAViewerTookIt)
{
    TestFolder folder;
    fs::create_directories(folder / "bin");
    const struct {
        const char* name;
        const char* script; // none: no opener on the path
        bool opened;
    } cases[] = {
        { "a viewer", "#!/bin/sh\nexit 0\n", true },
        { "no viewer", "#!/bin/sh\nexit 3\n", false },
        { "still at work", "#!/bin/sh\nexec /bin/sleep 2\n", true },
        { "no opener", nullptr, false },
    };
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed every round, so in the no-opener case no script is left behind from an earlier
        // round.
        fs::remove(folder / "bin/xdg-open");
        if (c.script) {
            std::ofstream(folder / "bin/xdg-open") << c.script;
            fs::permissions(folder / "bin/xdg-open", fs::perms::owner_all);
        }
        // Only this folder on the path: no other opener can answer.
        setenv("PATH", (folder / "bin").c_str(), 1);
        // The still-at-work script sleeps for 2 seconds, and it counts as opened while it runs.
        const bool opened = execute_file(u"/help/en.html", u"");
        setenv("PATH", path.c_str(), 1);
        EXPECT_EQ(opened, c.opened);
    }
}

namespace {

// A process's start time as /proc tells it (field 22 of its stat line).
std::string start_time_of(pid_t pid)
{
    // The command name in parentheses may contain spaces, so counting starts after the last ')'.
    // That skips fields 1 and 2 and the following space, and the loop reads fields 3 through 22,
    // so the start time is the last one read.
    const std::string stat = contents("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i)
        fields >> field;
    return field;
}

// The pid-start- part of a partial name, the same shape create_temporary_beside writes.
std::string tag_of(pid_t pid, const std::string& start) { return std::to_string(pid) + "-" + start + "-"; }

}

// Only partials of the program's own pattern whose writer has ended go;
// every other entry stays, whatever its name.
TEST(SafeFile, OnlyPartialsOfEndedWritersAreRemoved)
{
    TestFolder folder;
    // A child that waits forever, so its start time can be read before it is killed and reaped.
    // Its pid then names a writer that has ended.
    const pid_t ended = fork();
    if (ended == 0) {
        pause();
        _exit(0);
    }
    const std::string ended_tag = tag_of(ended, start_time_of(ended));
    kill(ended, SIGKILL);
    waitpid(ended, nullptr, 0);
    const std::string me = std::to_string(getpid());
    const std::string own_start = start_time_of(getpid());
    const std::string own_tag = tag_of(getpid(), own_start);
    const std::string digits = "0123456789abcdef";
    const struct {
        const char* what;
        std::string name;
        bool removed;
    } files[] = {
        { "an ended writer's", ".a.mp3.partial-" + ended_tag + digits, true },
        { "a reused process id (another start time)",
            ".b.mp3.partial-" + me + "-" + std::to_string(std::stoull(own_start) + 1) + "-" + digits, true },
        { "a live writer's (this process)", ".c.mp3.partial-" + own_tag + digits, false },
        { "the older pattern, without a writer", ".d.mp3.partial-" + digits, false },
        { "not hidden", "e.mp3.partial-" + ended_tag + digits, false },
        { "random digits cut short", ".f.mp3.partial-" + ended_tag + "0123", false },
        { "upper-case digits", ".g.mp3.partial-" + ended_tag + "0123456789ABCDEF", false },
        { "a ring tone", "h.mp3", false },
    };
    for (const auto& f : files)
        std::ofstream(folder / f.name) << f.what;
    // Entries of the pattern that are no regular files of this user.
    fs::create_directory(folder / (".dir.partial-" + ended_tag + digits));
    fs::create_symlink(folder / "h.mp3", folder / (".link.partial-" + ended_tag + digits));
    // Only root can change a file's owner, so this case runs only as root.
    if (getuid() == 0) {
        std::ofstream(folder / (".other.partial-" + ended_tag + digits)) << "another user's";
        ASSERT_EQ(chown((folder / (".other.partial-" + ended_tag + digits)).c_str(), 65534, 65534), 0);
    }
    // A temporary made in the folder does the removing.
    File file;
    auto temporary = create_temporary_beside(device_path(folder / "new.mp3"), file);
    ASSERT_TRUE(temporary);
    // symlink_status checks a link itself instead of following it.
    for (const auto& f : files)
        EXPECT_EQ(fs::exists(fs::symlink_status(folder / f.name)), !f.removed) << f.what;
    EXPECT_TRUE(fs::is_directory(folder / (".dir.partial-" + ended_tag + digits)));
    EXPECT_TRUE(fs::is_symlink(folder / (".link.partial-" + ended_tag + digits)));
    if (getuid() == 0) {
        EXPECT_TRUE(fs::exists(folder / (".other.partial-" + ended_tag + digits)));
    }
    // The new temporary is a live writer's partial, so it survives its own sweep.
    EXPECT_TRUE(fs::exists(host_path(*temporary)));
}
