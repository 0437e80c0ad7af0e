/*
 * Runs a program as a child process whose standard input, output and error are unnamed temporary
 * files, waits for it, then reads both outputs back. The child's environment is the current one
 * minus the names that are overridden or unset, plus the overrides. find_program looks a program
 * up in the PATH folders the way the shell would, for checking that it is there.
 */
#include "Command.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tonaro::testing {

namespace {

// Reads a descriptor to its end.
std::string drain(int fd)
{
    std::string text;
    char buffer[65536];
    // The child's writes went through duplicates sharing this descriptor's file offset, which now
    // stands at the end, so reading starts only after rewinding.
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    return text;
}

// An unnamed temporary file: output lands there, so a program that writes
// much to both streams never blocks on a full pipe.
int scratch_file()
{
    const char* temp = std::getenv("TMPDIR");
    // O_TMPFILE makes a file with no name in that folder, gone once its last descriptor closes.
    // Close-on-exec does not reach the child's streams, because dup2 clears the flag on the copies
    // made on 0, 1 and 2.
    int fd = open(temp && *temp ? temp : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    return fd;
}

}

CommandResult run_command(const std::vector<std::string>& arguments, const CommandOptions& options)
{
    CommandResult result;
    int out = scratch_file(), err = scratch_file(), in = scratch_file();
    if (out < 0 || err < 0 || in < 0 || arguments.empty()) {
        for (int fd : { out, err, in })
            if (fd >= 0)
                close(fd);
        result.err = "run_command: no scratch file";
        return result;
    }
    // The input is written before the fork and rewound, so the child reads it from the start.
    if (!options.input.empty() && write(in, options.input.data(), options.input.size()) < 0)
        result.err = "run_command: input not written";
    lseek(in, 0, SEEK_SET);

    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        // Names that are overridden or unset are dropped here; the overrides are appended below,
        // so each name appears once.
        bool replaced = options.environment.count(name) > 0;
        for (const std::string& removed : options.unset)
            replaced = replaced || removed == name;
        if (!replaced)
            environment.push_back(entry);
    }
    for (const auto& [name, value] : options.environment)
        environment.push_back(name + "=" + value);

    // The pointers point into strings that outlive the fork and the wait.
    std::vector<char*> argv, envp;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t child = fork();
    if (child == 0) {
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        // 126 and 127 follow the shell's convention for a folder that cannot be entered and a
        // program that cannot be started.
        if (!options.folder.empty() && chdir(options.folder.c_str()) != 0)
            _exit(126);
        execvpe(argv[0], argv.data(), envp.data());
        // Only what is safe between fork and exec in a threaded process.
        static const char failed[] = "run_command: the program could not be started\n";
        [[maybe_unused]] ssize_t written = write(2, failed, sizeof failed - 1);
        _exit(127);
    }
    int status = 0;
    // A failed fork returns -1, which skips the wait and reports status -1.
    if (child > 0)
        waitpid(child, &status, 0);
    result.status = child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = drain(out);
    // Appending keeps an earlier message about the input not being written.
    result.err += drain(err);
    close(out);
    close(err);
    close(in);
    return result;
}

std::string find_program(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    // Using <= lets an empty last entry be tried; an empty entry leaves the bare name, which
    // access checks against the current folder.
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        // With "/usr/bin:/bin" the name is tried in /usr/bin, then in /bin, then the loop stops
        // with an empty result.
        start = end + 1;
    }
    return {};
}

}
