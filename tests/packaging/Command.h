#pragma once
// Runs a program as a person would from the shell, without a shell between:
// arguments as they are, extra environment on top of the test's, standard
// output and error captured apart.

#include <map>
#include <string>
#include <vector>

namespace tonaro::testing {

struct CommandResult {
    int status { -1 }; // the exit code; -1 when it did not exit normally
    std::string out;
    std::string err;
};

struct CommandOptions {
    std::map<std::string, std::string> environment; // set on top of this process's
    std::vector<std::string> unset; // removed from it
    std::string folder; // working folder (empty: this one)
    std::string input; // fed to its standard input
};

CommandResult run_command(const std::vector<std::string>& arguments, const CommandOptions& options = {});

// The program's full path when it is on PATH, else empty.
std::string find_program(const std::string& name);

}
