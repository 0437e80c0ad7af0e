#pragma once
// The program's command line: `tonaro [FILE]`, `tonaro --help`,
// `tonaro --version`. A FILE opens at once in the start stage, as if it had
// been selected in the browser; a later start hands it to the running copy.

#include <string>
#include <string_view>

namespace tonaro {

struct CommandLine {
    enum class Action { Run, Help, Version, Invalid };
    Action action { Action::Run };
    // The file to open, as an absolute device path (empty: none).
    std::u16string file;
    // What was wrong, for the usage message.
    std::string problem;
};

CommandLine parse_command_line(int argc, char** argv);

// The text a start hands over (or keeps for itself): the file's path, or
// empty without one.
std::u16string command_line_text(const CommandLine& command_line);

// The file named by a handed-over command line; empty for none. The text
// the framework sends for an empty command line names no file, and one
// pair of enclosing double quotes is taken off.
std::u16string file_from_command_line(std::u16string_view text);

std::string usage_text();
std::string version_text();

}
