/*
 * Starts Xvfb and weston as child processes with their output discarded, and ends each one when
 * its object is destroyed. XServer::start learns the display number from a pipe that Xvfb writes
 * to, while WaylandCompositor::start waits for the compositor's socket file to appear in the
 * runtime folder. Both give up after ten seconds, end whatever they started and put a reason in
 * why_not. Each xdotool run is a separate child aimed at the server through DISPLAY.
 */
#include "tests/app/support/DisplayServers.h"

#include "tests/app/support/ChildSpawn.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tonaro::testing {

namespace {

// Starts the program with the environment plus `extra`, its output to
// /dev/null unless `keep_fd` (passed on as that descriptor); 0 on failure.
pid_t spawn(std::vector<std::string> arguments, const std::map<std::string, std::string>& extra,
    int keep_fd = -1, int keep_as = -1)
{
    std::map<std::string, std::string> variables = own_environment();
    // A variable in `extra` replaces one of the same name from this process.
    for (const auto& [name, value] : extra)
        variables[name] = value;
    std::vector<std::string> env_strings = environment_strings(variables);
    std::vector<char*> env = null_closed(env_strings);
    std::vector<char*> argv = null_closed(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens /dev/null for its output and errors, so the servers' chatter stays out of
    // the test log.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (keep_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, keep_fd, keep_as);
    pid_t pid = 0;
    // posix_spawnp searches PATH, so programs are named without a folder; 0 stands for failure
    // because no child has that id.
    const int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : 0;
}

void end(pid_t pid)
{
    // A failed spawn's 0 is ignored, so callers can end an unstarted server.
    if (pid <= 0)
        return;
    // SIGTERM first, giving the server up to five seconds to end before it is killed.
    kill(pid, SIGTERM);
    if (wait_exit(pid, 5) < 0)
        kill(pid, SIGKILL);
}

}

std::unique_ptr<XServer> XServer::start(int width, int height, std::string& why_not)
{
    // Xvfb picks a free display number and writes it to the descriptor.
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) {
        why_not = "no pipe";
        return nullptr;
    }
    // Depth 24, so 480 by 640 gives "480x640x24".
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The write end becomes descriptor 3 in the child, the one "-displayfd 3" names.
    const pid_t pid = spawn({ "Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp" }, {},
        pipe_fds[1], 3);
    // With the parent's write end closed, read sees end-of-file once Xvfb exits without writing.
    close(pipe_fds[1]);
    std::string number;
    pollfd readable { pipe_fds[0], POLLIN, 0 };
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid && std::chrono::steady_clock::now() < give_up && number.find('\n') == std::string::npos) {
        // The 100 ms poll time lets the loop check the deadline again.
        if (poll(&readable, 1, 100) <= 0)
            continue;
        char buffer[16];
        const ssize_t got = read(pipe_fds[0], buffer, sizeof buffer);
        // End-of-file or a read error stops the wait; the check below then fails.
        if (got <= 0)
            break;
        number.append(buffer, size_t(got));
    }
    close(pipe_fds[0]);
    if (!pid || number.find('\n') == std::string::npos) {
        end(pid);
        why_not = "Xvfb did not start";
        return nullptr;
    }
    // "1\n" becomes "1", and the display is ":1".
    number.erase(number.find('\n'));
    return std::unique_ptr<XServer>(new XServer(pid, ":" + number));
}

XServer::~XServer() { end(m_pid); }

bool XServer::xdotool(const std::vector<std::string>& arguments) const
{
    std::vector<std::string> command { "xdotool" };
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t pid = spawn(command, { { "DISPLAY", m_display } });
    // True only when xdotool started and exited with 0 within ten seconds.
    return pid && wait_exit(pid, 10) == 0;
}

std::unique_ptr<WaylandCompositor> WaylandCompositor::start(const XServer& x, int width, int height,
    const std::filesystem::path& runtime, std::string& why_not)
{
    const std::string socket = "wayland-tonaro-test";
    std::error_code ignored;
    // The socket name is fixed, so a socket left by an earlier run is removed first; otherwise the
    // wait below would see it at once.
    std::filesystem::remove(runtime / socket, ignored);
    // The x11 backend shows the output as a window on the X server, and XDG_RUNTIME_DIR puts the
    // socket in `runtime`.
    const pid_t pid
        = spawn({ "weston", "--backend=x11-backend.so", "--socket=" + socket, "--idle-time=0", "--no-config",
                    "--width=" + std::to_string(width), "--height=" + std::to_string(height) },
            { { "DISPLAY", x.display() }, { "XDG_RUNTIME_DIR", runtime.string() } });
    // The socket appears once the compositor listens.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid && !std::filesystem::exists(runtime / socket) && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!pid || !std::filesystem::exists(runtime / socket)) {
        end(pid);
        why_not = "weston did not start";
        return nullptr;
    }
    return std::unique_ptr<WaylandCompositor>(new WaylandCompositor(pid, socket));
}

WaylandCompositor::~WaylandCompositor() { end(m_pid); }

}
