#include "pelmo/system/Shell.h"

#include "pelmo/system/Log.h"
#include "pelmo/system/Paths.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace pelmo {

namespace {

// How long an opener may take to say that it found no viewer.
constexpr std::chrono::milliseconds opener_verdict_time { 1500 };

}

bool execute_file(std::u16string_view file, std::u16string_view parameters)
{
    std::u16string expanded_file = expand(file);
    std::u16string expanded_parameters = expand(parameters);
    log() << u"execute_file(" << expanded_file << u", " << expanded_parameters << u")\n";

    // The file goes to the desktop's opener as one argument; no shell ever
    // sees it, so no name can turn into a command. An address ("scheme://")
    // goes as it is; a file as an absolute path, which no opener can take
    // for an option.
    std::string host = host_path(file);
    if (host.find("://") == std::string::npos && !host.starts_with("/")) {
        char* here = ::getcwd(nullptr, 0);
        if (!here)
            return false;
        host = std::string(here) + (std::string_view(here) == "/" ? "" : "/") + host;
        std::free(here);
    }
    char program[] = "xdg-open";
    char* argv[] = { program, host.data(), nullptr };
    // The opener starts with every signal at its default and none blocked,
    // whatever this program's threads have set.
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
        return false;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child;
    int spawned = posix_spawnp(&child, program, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return false;
    // The opener hands the file to a viewer and ends; one that finds no
    // viewer ends at once with a failure, which comes back as the result.
    // An opener still busy after a while has found one: it is reaped in
    // the background so it leaves no zombie.
    const auto give_up = std::chrono::steady_clock::now() + opener_verdict_time;
    while (std::chrono::steady_clock::now() < give_up) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (ended < 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::thread([child] {
        int status = 0;
        waitpid(child, &status, 0);
    }).detach();
    return true;
}

}
