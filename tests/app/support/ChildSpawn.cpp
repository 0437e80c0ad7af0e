/*
 * Builds what posix_spawn needs from a map of variables and starts or waits for child processes.
 * The environment is read into a map, turned into "name=value" strings, and then into a
 * null-closed array of pointers into those strings, so the strings must outlive the spawn.
 * run_current_test reruns the running test alone in another executable and blocks until it ends,
 * while wait_exit polls instead and kills a child that stays too long.
 */
#include "tests/app/support/ChildSpawn.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace tonaro::testing {

std::map<std::string, std::string> own_environment()
{
    std::map<std::string, std::string> variables;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        // The entry splits at its first '=', so "A=b=c" gives A the value "b=c"; an entry without
        // '=' is skipped, and a name seen twice keeps its later value.
        const size_t equals = entry.find('=');
        if (equals != std::string::npos)
            variables[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    return variables;
}

std::vector<std::string> environment_strings(const std::map<std::string, std::string>& variables)
{
    std::vector<std::string> strings;
    // The map is ordered by name, so the strings come out sorted by variable name.
    for (const auto& [name, value] : variables)
        strings.push_back(name + "=" + value);
    return strings;
}

std::vector<char*> null_closed(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

void link_or_copy(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    // The error-code overload lets a failed link fall through to a copy; copy_file itself throws
    // if it fails, for instance when `to` already exists.
    std::filesystem::create_hard_link(from, to, error);
    if (error)
        std::filesystem::copy_file(from, to);
}

std::optional<int> run_current_test(const std::filesystem::path& program,
    const std::map<std::string, std::string>& variables)
{
    std::vector<std::string> env_strings = environment_strings(variables);
    std::vector<char*> env = null_closed(env_strings);
    // current_test_info is null outside a running test, so this must be called from a test body.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // For suite "Languages" and test "German" the filter is "--gtest_filter=Languages.German",
    // which runs that one test only.
    std::vector<std::string> args { program.string(),
        std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name() };
    std::vector<char*> argv = null_closed(args);
    pid_t child = 0;
    // posix_spawn does no PATH search, so `program` must be a path, and it reports failure by a
    // nonzero error number.
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), env.data()) != 0) {
        ADD_FAILURE() << "cannot start " << program.string();
        return std::nullopt;
    }
    return wait_status(child);
}

int wait_status(pid_t pid)
{
    int status = 0;
    // Only an interruption by a signal is retried; any other error leaves status at 0.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return status;
}

int wait_exit(pid_t pid, double seconds)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > give_up) {
            // The blocking wait after the kill reaps the child.
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by SIGTERM (15) gives 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}
