// tonaro-cli: the audio engine from the shell. The first argument names a
// subcommand (see Commands.h); the rest belongs to it.

#include "cli/Commands.h"

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

void print_usage(FILE* out)
{
    std::fprintf(out, "usage: tonaro-cli COMMAND [ARGS]\n\ncommands:\n");
    for (const tonaro::Command& command : tonaro::registered_commands())
        std::fprintf(out, "  %-48s %s\n", command.usage, command.summary);
    std::fprintf(out, "  %-48s %s\n", "-h, --help", "show this text and end");
    std::fprintf(out, "  %-48s %s\n", "--version", "show the version and end");
    std::fprintf(out, "\nTimes are seconds (\"12.5\") or minutes and seconds (\"1:02.5\").\n");
}

}

int main(int argc, char** argv)
{
    // A write beyond the file-size limit (ulimit -f) fails with EFBIG and
    // is reported like any failed write, instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc < 2) {
        print_usage(stderr);
        return tonaro::ExitFailure;
    }
    if (std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0
        || std::strcmp(argv[1], "-h") == 0) {
        print_usage(stdout);
        return tonaro::ExitOk;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        std::fputs("tonaro-cli " TONARO_VERSION "\n", stdout);
        return tonaro::ExitOk;
    }
    for (const tonaro::Command& command : tonaro::registered_commands()) {
        if (std::strcmp(argv[1], command.name) == 0)
            return command.run(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "tonaro-cli: unknown command \"%s\"\n\n", argv[1]);
    print_usage(stderr);
    return tonaro::ExitFailure;
}
