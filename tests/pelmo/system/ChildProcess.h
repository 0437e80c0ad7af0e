#pragma once
// Tests that need a second real process start this same test program again
// with TONARO_TEST_CHILD naming a role; the role runs instead of the tests
// and ends the process. A test file registers its roles with a ChildRole.

#include <cstdlib>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tonaro::testing {

// A role runs once every static object of the program exists (as GoogleTest
// sets up its environment, before any test) and ends the process.
struct ChildRole {
    // Runs `body` and exits with its result when this process was started
    // for the role `name`.
    ChildRole(const char* name, std::function<int()> body)
    {
        const char* role = std::getenv("TONARO_TEST_CHILD");
        if (role && std::strcmp(role, name) == 0)
            ::testing::AddGlobalTestEnvironment(new Runner(std::move(body)));
    }

private:
    struct Runner : ::testing::Environment {
        explicit Runner(std::function<int()> body)
            : m_body(std::move(body))
        {
        }
        void SetUp() override { std::_Exit(m_body()); }
        std::function<int()> m_body;
    };
};

// Starts this program for `role`; the child inherits the environment.
inline pid_t start_child(const std::string& role)
{
    pid_t child = fork();
    if (child == 0) {
        setenv("TONARO_TEST_CHILD", role.c_str(), 1);
        execl("/proc/self/exe", "child", static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

inline int wait_child(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}
