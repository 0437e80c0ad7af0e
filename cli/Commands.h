#pragma once
// tonaro-cli's subcommands. Each command lives in its own file
// (CommandInfo.cpp, CommandDecode.cpp, CommandMake.cpp, ...) and registers
// itself with one static object there:
//
//     int command_info(int argc, char** argv);
//     static const CommandRegistration info_registration {
//         { "info", "info FILE", "format, size and duration of an audio file", &command_info } };
//
// main() looks the first argument up among the registered commands, so a
// command that is not written yet is simply absent from the list (and from
// the usage text). Every cli/*.cpp is compiled into the program itself (no
// static library), so no registration is dropped by the linker.
//
// A command gets argc/argv starting at its own name (argv[0] is "info"),
// returns the process exit code and writes errors to stderr.

#include <vector>

namespace tonaro {

// Exit codes shared by every command.
enum ExitCode {
    ExitOk = 0,
    ExitFailure = 1, // bad usage, a file that cannot be read or written
    ExitInvalidMedia = 2, // a file that no reader accepts
};

struct Command {
    const char* name;
    const char* usage;
    const char* summary;
    int (*run)(int argc, char** argv);
};

class CommandRegistration {
public:
    explicit CommandRegistration(const Command& command);
};

// Every registered command, in registration order.
const std::vector<Command>& registered_commands();

}
