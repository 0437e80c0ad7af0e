#pragma once
// Starting a child process and waiting for it, as the tests that run a
// program of their own (or themselves again) do.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tonaro::testing {

// This process's environment, each variable's name to its value.
std::map<std::string, std::string> own_environment();

// The "name=value" strings of the variables, in the map's order.
std::vector<std::string> environment_strings(const std::map<std::string, std::string>& variables);

// Pointers to the strings closed by a null, as posix_spawn takes its
// arguments and environment; valid while the strings are left alone.
std::vector<char*> null_closed(std::vector<std::string>& strings);

// Puts the file at `to` as a hard link, or as a copy where it cannot link.
void link_or_copy(const std::filesystem::path& from, const std::filesystem::path& to);

// Runs the current test alone in the program (a copy of this test program)
// with the environment, and waits for it; its wait status, or none when it
// could not start (a failure of the test then).
std::optional<int> run_current_test(const std::filesystem::path& program,
    const std::map<std::string, std::string>& variables);

// Waits for the child through interruptions by signals; its wait status.
int wait_status(pid_t pid);

// The child's exit code (128 and the signal's number when a signal ended
// it), or -1 when it did not end in time (it is then killed).
int wait_exit(pid_t pid, double seconds);

}
