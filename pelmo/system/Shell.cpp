#include "pelmo/system/Shell.h"

#include "pelmo/system/Log.h"
#include "pelmo/system/Paths.h"

#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace pelmo {

bool execute_file(std::u16string_view file, std::u16string_view parameters)
{
    std::u16string expanded_file = expand(file);
    std::u16string expanded_parameters = expand(parameters);
    log() << u"execute_file(" << expanded_file << u", " << expanded_parameters << u")\n";

    // The file goes to the desktop's opener as one argument; no shell ever
    // sees it, so no name can turn into a command.
    std::string host = host_path(file);
    char program[] = "xdg-open";
    char* argv[] = { program, host.data(), nullptr };
    pid_t child;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    // The shell's open does not wait for the opened program; reap the
    // opener in the background so it leaves no zombie.
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

}
