/*
 * Tests single-instance start-up by running the instance_app helper (INSTANCE_APP) as separate
 * processes through popen. A first copy prints "running PID" once its form exists and writes each
 * command line it receives to a file, which lines_of reads back. Later copies hand their command
 * line over and print whether it was taken. Some tests make this process the first copy itself,
 * between show_running_instance_open_bracket and show_running_instance_close_bracket, and pump its
 * messages with pump_for. The channel tests stop the running copy, flood or trickle into its
 * socket, hold its start lock, or plant links and foreign folders. In each case one copy must keep
 * running, and a later start must give up within a deadline set through the environment.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/MessageBox.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/Text.h"
#include "pelmo/ui/Application.h"

using namespace pelmo;
using namespace pelmo::platform;

namespace {

// Places a file in the work folder given by the environment, or in /tmp, and makes the folder if
// needed. Any earlier file of that name is removed, so a test never reads old output.
std::string work_file(const std::string& name)
{
    const char* work = std::getenv("TONARO_TEST_WORK");
    std::string folder = work ? work : "/tmp";
    std::system(("mkdir -p '" + folder + "'").c_str());
    std::string path = folder + "/" + name;
    std::remove(path.c_str());
    return path;
}

// Builds the helper's command line: the name, the output path in single quotes, the expected
// count, then args. The helper joins everything after the count with spaces, so "hello world"
// arrives as one line.
std::string command(const std::string& name, const std::string& out, int expected, const std::string& args)
{
    return std::string(INSTANCE_APP) + " " + name + " '" + out + "' " + std::to_string(expected) + " " + args;
}

struct ProcessResult {
    int exit_code { -1 };
    std::string output;
};

// Runs a command to its end and collects all of its standard output. exit_code stays -1 when the
// pipe could not be opened or the process did not exit normally, for instance when a signal ended
// it.
ProcessResult run_process(const std::string& cmd)
{
    ProcessResult r;
    FILE* p = popen(cmd.c_str(), "r");
    char buffer[256];
    while (p && std::fgets(buffer, sizeof buffer, p))
        r.output += buffer;
    int status = p ? pclose(p) : -1;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A first copy started in the background; ready once it says "running".
struct FirstCopy {
    FILE* pipe { nullptr };
    pid_t pid { 0 };
    // Blocks until the copy's first line of output. Anything but "running N" fails the test and
    // leaves pid 0, which tests check before sending signals.
    explicit FirstCopy(const std::string& cmd)
    {
        pipe = popen(cmd.c_str(), "r");
        char buffer[64] = {};
        int read_pid = 0;
        if (!pipe || !std::fgets(buffer, sizeof buffer, pipe)
            || std::sscanf(buffer, "running %d", &read_pid) != 1)
            ADD_FAILURE() << "the first copy did not start";
        pid = read_pid;
    }
    // Waits for the copy to exit and gives its exit code, or -1 if a signal ended it. The pipe is
    // cleared so the destructor does not close it again.
    int finish()
    {
        int status = pclose(pipe);
        pipe = nullptr;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A copy that was never finished is waited for here, so the destructor blocks until that copy
    // ends.
    ~FirstCopy()
    {
        if (pipe)
            pclose(pipe);
    }
};

// Reads a file line by line without the newlines; a file that cannot be opened gives an empty
// list.
std::vector<std::string> lines_of(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}

// The first copy expects two lines. The second start sends "hello world" and the third an empty
// command line, which arrives as %CommandLineEmpty%. The first copy ends with 0 only after it has
// both.
TEST(SingleInstance, ALaterStartHandsItsCommandLineOverAndEnds)
{
    std::string out = work_file("handover.txt");
    FirstCopy first(command("TonaroTest", out, 2, ""));
    ProcessResult second = run_process(command("TonaroTest", work_file("unused2.txt"), 1, "hello world"));
    EXPECT_EQ(second.exit_code, 0);
    EXPECT_EQ(second.output, "handed over\n");
    ProcessResult third = run_process(command("TonaroTest", work_file("unused3.txt"), 1, ""));
    EXPECT_EQ(third.exit_code, 0);
    EXPECT_EQ(first.finish(), 0) << "the first copy received both";
    EXPECT_EQ(lines_of(out), (std::vector<std::string> { "hello world", "%CommandLineEmpty%" }));
}

TEST(SingleInstance, ADeepRuntimeFolderStillCarriesTheHandOver)
{
    // The socket's path is longer than a socket address can hold.
    std::string deep = work_file("deep") + "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
    // The two 60-character levels push the socket's full path past sun_path, as the next assertion
    // checks. The hand-over must work even so.
    ASSERT_EQ(std::system(("mkdir -p -m 0700 '" + deep + "'").c_str()), 0);
    ASSERT_GT(deep.size() + std::string("/tonaro/PelmoClass_Deep.sock").size(),
        sizeof(sockaddr_un::sun_path));
    // Each started process gets this runtime folder through its environment.
    std::string env = "XDG_RUNTIME_DIR='" + deep + "' ";
    std::string out = work_file("deep-handover.txt");
    FirstCopy first(env + command("Deep", out, 1, ""));
    ProcessResult second = run_process(env + command("Deep", work_file("deep-unused.txt"), 1, "from afar"));
    EXPECT_EQ(second.output, "handed over\n");
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(lines_of(out), (std::vector<std::string> { "from afar" }));
}

TEST(SingleInstance, ASocketLeftByACrashedCopyDoesNotBlock)
{
    // With EXPECTED -1 the helper aborts after creating its form and leaves its socket behind; its
    // error output is discarded. A new first copy under the same name must then start and take a
    // hand-over.
    ProcessResult crashed = run_process(command("Crashy", work_file("crash.txt"), -1, "") + " 2>/dev/null");
    EXPECT_NE(crashed.exit_code, 0);
    std::string out = work_file("after-crash.txt");
    FirstCopy first(command("Crashy", out, 1, ""));
    ProcessResult second = run_process(command("Crashy", work_file("unused.txt"), 1, "again"));
    EXPECT_EQ(second.exit_code, 0);
    EXPECT_EQ(second.output, "handed over\n");
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(lines_of(out), (std::vector<std::string> { "again" }));
}

namespace {

// The text of the last WM_COPYDATA with tag 0 that this process received as the first copy.
// pump_for stops early once it is non-empty.
std::u16string g_received;

intptr_t form_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    if (message == WM_COPYDATA) {
        auto* data = reinterpret_cast<const CopyData*>(lparam);
        if (data->tag == 0)
            g_received.assign(static_cast<const char16_t*>(data->data), data->size / 2);
        return 1;
    }
    return default_window_proc(window, message, wparam, lparam);
}

// Pumps messages for up to ms milliseconds, or until text arrives. The signed difference keeps the
// end test right when tick_count wraps, and wait_message(5) sleeps briefly while the queue is
// empty.
void pump_for(uint32_t ms)
{
    uint32_t end = tick_count() + ms;
    while (int32_t(end - tick_count()) > 0 && g_received.empty()) {
        Message m;
        if (peek_message(m, true)) {
            translate_message(m);
            dispatch_message(m);
        } else {
            wait_message(5);
        }
    }
}

}

TEST(SingleInstance, ALaterStartWaitsUntilTheFirstHasItsFormWindow)
{
    Application app(nullptr);
    // This process becomes the first copy and holds the start lock from the open bracket until the
    // close bracket.
    ASSERT_FALSE(app.show_running_instance_open_bracket(u"", u"Waiter"));
    FILE* second = popen(command("Waiter", work_file("unused.txt"), 1, "late start").c_str(), "r");
    // The lock is held: the later start waits and nothing arrives.
    pump_for(300);
    EXPECT_TRUE(g_received.empty());
    register_class({ app.window_class_name(), CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, form_proc });
    WindowHandle form = create_window(app.window_class_name(), u"Loading...", WS_POPUP | WS_VISIBLE, 0, 52,
        480, 536, nullptr);
    // Closing the bracket lets the waiting copy go on, so "late start" must arrive within the next
    // five seconds.
    app.show_running_instance_close_bracket();
    pump_for(5000);
    EXPECT_EQ(g_received, u"late start");
    char buffer[64] = {};
    // The later copy's one output line is read before pclose waits for it to exit.
    ASSERT_NE(std::fgets(buffer, sizeof buffer, second), nullptr);
    EXPECT_EQ(std::string(buffer), "handed over\n");
    int status = pclose(second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    destroy_window(form);
}

namespace {

// The later copy's pipe and what it has printed so far, read by the timer in owner_proc.
FILE* g_second = nullptr;
std::string g_second_output;

// Runs inside the message box's loop: starts the later copy, then answers
// the box once that copy has ended.
intptr_t owner_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    // Every 20 ms the timer reads whatever the later copy has printed. Once a whole line is there,
    // the timer stops and an Enter key-down is injected to answer the message box.
    if (message == WM_TIMER && g_second) {
        char buffer[64];
        ssize_t n = read(fileno(g_second), buffer, sizeof buffer);
        if (n > 0)
            g_second_output.append(buffer, size_t(n));
        if (g_second_output.find('\n') != std::string::npos) {
            kill_timer(window, 1);
            inject_key(VK_RETURN, true);
        }
        return 0;
    }
    // All other messages go to form_proc, so a WM_COPYDATA reaching the form would still land in
    // g_received.
    return form_proc(window, message, wparam, lparam);
}

}

TEST(SingleInstance, ADialogBoxTitledWithTheNameIsBroughtForwardAndGetsNothing)
{
    Application app(nullptr);
    ASSERT_FALSE(app.show_running_instance_open_bracket(u"", u"DialogTest"));
    register_class({ app.window_class_name(), CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, owner_proc });
    WindowHandle form
        = create_window(app.window_class_name(), u"Form", WS_POPUP | WS_VISIBLE, 0, 52, 480, 536, nullptr);
    app.show_running_instance_close_bracket();
    g_received.clear();
    g_second = popen(command("DialogTest", work_file("unused.txt"), 1, "ignored").c_str(), "r");
    ASSERT_NE(g_second, nullptr);
    // Non-blocking, so a read in the timer returns at once while the copy has printed nothing.
    fcntl(fileno(g_second), F_SETFL, O_NONBLOCK);
    set_timer(form, 1, 20);
    // A box of its own (an owned one has a parent and is passed over).
    message_box(nullptr, u"A box in front of the form", u"DialogTest", MB_OK);
    int status = pclose(g_second);
    g_second = nullptr;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(g_second_output, "handed over\n");
    EXPECT_TRUE(g_received.empty()) << "the command line is not handed over to the form";
    destroy_window(form);
}

// A 27-character name is accepted, and the window class name is then 38 characters: 11 more than
// the name.
TEST(SingleInstance, ATwentySevenCharacterNameIsAccepted)
{
    Application app(nullptr);
    std::u16string name(27, u'n');
    EXPECT_FALSE(app.show_running_instance_open_bracket(u"x", name));
    EXPECT_EQ(app.window_class_name().size(), 38u);
}

// A 28-character name ends the process with exit code 0 after that message. The threadsafe style
// runs the death test in a freshly started copy of the test binary.
TEST(SingleInstanceDeath, ATwentyEightCharacterNameEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Application app(nullptr);
            app.show_running_instance_open_bracket(u"x", std::u16string(28, u'n'));
        },
        ::testing::ExitedWithCode(0),
        "Gluck: Application name is too long. Sorry. @ Application::Application");
}

// The channel under pressure: copies that do not answer, slow or hostile
// peers. The channel's deadline is lowered for these starts.
namespace {

// The channel deadline for these tests, passed to each started copy through the environment.
constexpr int deadline_ms = 800;

// Prefixes env, so the variable applies only to the command being started.
std::string with_deadline(const std::string& cmd, int ms = deadline_ms)
{
    return "env TONARO_INSTANCE_DEADLINE_MS=" + std::to_string(ms) + " " + cmd;
}

// The socket path under XDG_RUNTIME_DIR, which these tests need to be set.
std::string socket_path(const std::string& name)
{
    return std::string(std::getenv("XDG_RUNTIME_DIR")) + "/tonaro/PelmoClass_" + name + ".sock";
}

// Opens a raw Unix stream connection to the given socket path and returns -1 if connect fails.
// Non-blocking, a connect fails once the listening queue is full, which ends the queuing loop
// below.
int connect_raw(const std::string& path, bool non_blocking)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (non_blocking ? SOCK_NONBLOCK : 0), 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}

TEST(SingleInstanceChannel, AStartThatGetsNoAnswerNeverBecomesASecondCopy)
{
    std::string out = work_file("stopped.txt");
    FirstCopy first(with_deadline(command("Stopped", out, 1, "")));
    pid_t running = first.pid;
    ASSERT_GT(running, 0);
    // The running copy stops answering (stopped, or busy for a long time),
    // and a peer fills its queue of waiting connections.
    ASSERT_EQ(kill(running, SIGSTOP), 0);
    std::vector<int> queued;
    for (int i = 0; i < 64; ++i) {
        int fd = connect_raw(socket_path("Stopped"), true);
        if (fd < 0)
            break;
        queued.push_back(fd);
    }
    auto start = std::chrono::steady_clock::now();
    // timeout 30 ends the later start if it hangs. It must print "not handed over" and end with 1
    // well within ten deadlines (8 s).
    ProcessResult second = run_process(
        "timeout 30 " + with_deadline(command("Stopped", work_file("second.txt"), 1, "twice?")));
    double waited = seconds_since(start);
    EXPECT_EQ(second.output, "not handed over\n") << "the later start must not run as a second copy";
    EXPECT_EQ(second.exit_code, 1);
    EXPECT_LT(waited, 10 * deadline_ms / 1000.0) << "the wait is bounded";
    for (int fd : queued)
        close(fd);
    // SIGCONT lets the first copy run again. It must then receive "once" and nothing else, so
    // "twice?" never reaches it.
    kill(running, SIGCONT);
    // The copy that kept running still owns its channel; the command line that
    // was given up on is not acted on late.
    ProcessResult third = run_process(with_deadline(command("Stopped", work_file("third.txt"), 1, "once")));
    EXPECT_EQ(third.output, "handed over\n");
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(lines_of(out), (std::vector<std::string> { "once" }));
}

TEST(SingleInstanceChannel, ASlowPeerDelaysNeitherAHandOverNorTheExit)
{
    // A deadline that leaves room for starting a process under a sanitizer.
    const int deadline = 2000;
    std::string out = work_file("slow.txt");
    FirstCopy first(with_deadline(command("Slow", out, 1, ""), deadline));
    // A peer that sends one byte every 300 ms, for far longer than the deadline.
    int slow = connect_raw(socket_path("Slow"), false);
    ASSERT_GE(slow, 0);
    std::atomic<bool> trickling { true };
    std::thread trickle([&] {
        for (int i = 0; i < 40 && trickling; ++i) {
            send(slow, "x", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    // The trickle gets 100 ms of head start, so the slow peer is already connected when the later
    // start arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto start = std::chrono::steady_clock::now();
    ProcessResult second
        = run_process(with_deadline(command("Slow", work_file("slow2.txt"), 1, "hello"), deadline));
    double handed = seconds_since(start);
    EXPECT_EQ(second.output, "handed over\n");
    // A hand-over done within one deadline shows that the slow connection held nobody up.
    EXPECT_LT(handed, deadline / 1000.0) << "the hand-over waited for the slow peer";
    // The first copy ends after one hand-over, with the slow peer still there.
    start = std::chrono::steady_clock::now();
    // The first copy's exit is timed as well, and must not wait for the slow peer either.
    int exit_code = first.finish();
    double ending = seconds_since(start);
    // The thread is stopped and joined before its socket is closed.
    trickling = false;
    trickle.join();
    close(slow);
    EXPECT_EQ(exit_code, 0);
    EXPECT_LT(ending, deadline / 1000.0) << "the exit waited for the slow peer";
    EXPECT_EQ(lines_of(out), (std::vector<std::string> { "hello" }));
}

TEST(SingleInstanceChannel, AHandOverTooLongForTheChannelIsRefusedNotRunTwice)
{
    std::string out = work_file("long.txt");
    FirstCopy first(with_deadline(command("Long", out, 1, "")));
    // 40000 characters are more than the channel carries, so this start reports "not handed over".
    // The short start after it is still handed over and is the only line the first copy writes.
    ProcessResult second
        = run_process(with_deadline(command("Long", work_file("long2.txt"), 1, std::string(40000, 'x'))));
    EXPECT_EQ(second.output, "not handed over\n");
    ProcessResult third = run_process(with_deadline(command("Long", work_file("long3.txt"), 1, "short")));
    EXPECT_EQ(third.output, "handed over\n");
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(lines_of(out), (std::vector<std::string> { "short" }));
}

TEST(SingleInstanceChannel, AStartLockHeldForeverDelaysAStartOnlyBoundedly)
{
    // Someone holds the start lock and never lets go (a start that hangs).
    std::string lock = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/tonaro/PelmoClass_Held.lock";
    // Takes the start lock file with an exclusive flock and keeps it for the whole test.
    int held = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    std::string out = work_file("held.txt");
    auto start = std::chrono::steady_clock::now();
    FirstCopy first(with_deadline(command("Held", out, 1, "")));
    double waited = seconds_since(start);
    // The first copy starts only after waiting about four deadlines for the lock (3.2 s at 800
    // ms): at least 90 % of that, and under that plus 2 s. It then still takes the next start's
    // hand-over.
    EXPECT_GE(waited, 4 * deadline_ms / 1000.0 * 0.9) << "it waited for the lock first";
    EXPECT_LT(waited, 4 * deadline_ms / 1000.0 + 2);
    ProcessResult second
        = run_process(with_deadline(command("Held", work_file("held2.txt"), 1, "still one copy")));
    EXPECT_EQ(second.output, "handed over\n");
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(lines_of(out), (std::vector<std::string> { "still one copy" }));
    close(held);
}

// A later start that cannot hand over gives up within one deadline and
// ends with a failure, whatever keeps the running copy from answering.
TEST(SingleInstanceChannel, AStartNotHandedOverGivesUpWithinOneDeadline)
{
    // Each case blocks the hand-over in its own way and undoes that afterwards.
    const int deadline = 1500;
    const struct {
        const char* name;
        std::string program;
        std::function<void(pid_t running, const std::string& socket)> block;
        std::function<void(pid_t running)> unblock;
    } cases[] = {
        { "the running copy is stopped", "BlockedStop",
            [](pid_t running, const std::string&) { kill(running, SIGSTOP); },
            [](pid_t running) { kill(running, SIGCONT); } },
        { "a folder is planted at the socket's name", "BlockedDir",
            [](pid_t, const std::string& socket) {
                // Replaces the socket file with a folder of the same name, so connecting there
                // fails.
                ASSERT_EQ(unlink(socket.c_str()), 0);
                ASSERT_EQ(mkdir(socket.c_str(), 0700), 0);
            },
            [](pid_t) {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string& name = c.program;
        const std::string socket = socket_path(name);
        // A fresh first copy is started for each case, under the case's own name.
        FirstCopy first(with_deadline(command(name, work_file(name + ".txt"), 1, ""), deadline));
        ASSERT_GT(first.pid, 0);
        c.block(first.pid, socket);
        auto start = std::chrono::steady_clock::now();
        ProcessResult second = run_process(
            "timeout 30 " + with_deadline(command(name, work_file(name + "2.txt"), 1, "once?"), deadline));
        double waited = seconds_since(start);
        EXPECT_EQ(second.output, "not handed over\n");
        EXPECT_EQ(second.exit_code, 1);
        // The deadline, and what starting a process takes (under a
        // sanitizer too); a start that tried again for several deadlines
        // waits far longer.
        EXPECT_LT(waited, 2 * deadline / 1000.0) << "the later start waited beyond its deadline";
        c.unblock(first.pid);
        // The first copy is ended with SIGTERM. Otherwise it would wait for a line that never
        // comes, up to its ten-second timer.
        kill(first.pid, SIGTERM);
        first.finish();
        // Removes the planted folder; in the stopped case there is none, and the call simply
        // fails.
        rmdir(socket.c_str());
    }
}

// A channel folder that must be refused (a link, a folder of another user
// or one others may write into) leaves one copy running all the same: the
// channel moves to a private folder of the user's cache.
namespace {

// Replaces whatever is at path with an empty folder and sets its mode.
std::string make_folder(const std::string& path, mode_t mode)
{
    std::system(("rm -rf '" + path + "' && mkdir -p '" + path + "'").c_str());
    chmod(path.c_str(), mode);
    return path;
}

// The host name, which is part of the fallback folder's name. The last byte stays zero, so the
// name is terminated even when cut short.
std::string host_name()
{
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

}

TEST(SingleInstanceChannel, ARefusedChannelFolderFallsBackToAPrivateOneAndOneCopyRuns)
{
    const std::string root = work_file("refused");
    const struct {
        const char* name;
        std::function<std::string(const std::string& base)> environment;
    } cases[] = {
        { "a link planted at the runtime folder",
            [](const std::string& base) {
                const std::string runtime = make_folder(base + "/runtime", 0700);
                make_folder(base + "/elsewhere", 0700);
                // Plants a link where the channel folder would be inside the runtime folder,
                // pointing to another folder.
                symlink((base + "/elsewhere").c_str(), (runtime + "/tonaro").c_str());
                return "XDG_RUNTIME_DIR='" + runtime + "'";
            } },
        { "a folder of another user at the shared temporary folder's name",
            [](const std::string& base) {
                // 01777 makes a shared folder with the sticky bit. The planted folder carries this
                // user's id in its name but is writable by all, and when the test runs as root it
                // is given to another user id.
                const std::string shared = make_folder(base + "/tmp", 01777);
                const std::string planted = make_folder(shared + "/tonaro-" + std::to_string(getuid()), 0777);
                // Planted by somebody else (as root the test can say who).
                if (getuid() == 0)
                    chown(planted.c_str(), 65534, 65534);
                // -u removes XDG_RUNTIME_DIR, so the shared temporary folder is the place tried.
                return "-u XDG_RUNTIME_DIR TMPDIR='" + shared + "'";
            } },
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = make_folder(root + "/" + std::to_string(index++), 0700);
        const std::string cache = base + "/cache";
        // Each case gets its own cache folder, where the fallback channel folder must be made.
        const std::string env = "env " + c.environment(base) + " XDG_CACHE_HOME='" + cache + "' ";
        const std::string out = base + "/out.txt";
        FirstCopy first(env + command("Refused", out, 1, ""));
        ProcessResult second
            = run_process("timeout 30 " + env + command("Refused", base + "/2.txt", 1, "one"));
        EXPECT_EQ(second.output, "handed over\n") << "a second copy ran";
        EXPECT_EQ(first.finish(), 0);
        EXPECT_EQ(lines_of(out), (std::vector<std::string> { "one" }));
        // The channel lived in a private folder of the cache, made for it.
        struct stat info;
        // The fallback folder lies under the cache and is named after the host. It must be a real
        // folder of mode 0700 holding the program's .run entry.
        const std::string fallback = cache + "/tonaro/instance-" + host_name();
        ASSERT_EQ(lstat(fallback.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(lstat((fallback + "/PelmoClass_Refused.run").c_str(), &info), 0);
    }
}

TEST(SingleInstanceChannel, WithoutAnyChannelFolderItSaysSoAndStillRunsOneCopy)
{
    const std::string base = make_folder(work_file("nochannel"), 0700);
    // The runtime folder is a link, and the program's folder in the cache
    // one that others may write into.
    const std::string runtime = make_folder(base + "/runtime", 0700);
    const std::string cache = make_folder(base + "/cache", 0700);
    make_folder(base + "/elsewhere", 0700);
    symlink((base + "/elsewhere").c_str(), (runtime + "/tonaro").c_str());
    // Both places are refused: the runtime folder through a link, and the cache's program folder
    // through mode 0777. XDG_CONFIG_HOME is kept inside base too.
    make_folder(cache + "/tonaro", 0777);
    const std::string env = "env XDG_RUNTIME_DIR='" + runtime + "' XDG_CACHE_HOME='" + cache
        + "' XDG_CONFIG_HOME='" + base + "/config' ";
    const std::string errors = base + "/first.err";
    // exec: the shell must not add its own line when the copy is ended.
    FirstCopy first("exec " + env + command("NoChannel", base + "/out.txt", 1, "") + " 2>'" + errors + "'");
    ASSERT_GT(first.pid, 0);
    const int deadline = 1500;
    auto start = std::chrono::steady_clock::now();
    ProcessResult second = run_process(
        "timeout 30 " + env + with_deadline(command("NoChannel", base + "/2.txt", 1, "two?"), deadline));
    double waited = seconds_since(start);
    // Even without any channel the later start must not run. It reports "not handed over" within
    // two deadlines, and signal 0 shows the first copy still alive.
    EXPECT_EQ(second.output, "not handed over\n") << "a second copy ran";
    EXPECT_EQ(second.exit_code, 1);
    EXPECT_LT(waited, 2 * deadline / 1000.0);
    EXPECT_EQ(kill(first.pid, 0), 0) << "the first copy is still the one running";
    kill(first.pid, SIGTERM);
    first.finish();
    const std::vector<std::string> said = lines_of(errors);
    // Exactly one line on standard error, naming the missing private folder.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("no private folder for the single-instance channel"), std::string::npos)
        << said[0];
}
