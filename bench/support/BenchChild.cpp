/*
 * Builds a benchmark's own program folder and runs the bench executable from it as a child
 * process. prepare_program_folder must run first. It links the running executable into the folder,
 * links the built skins (and lib when it exists) and copies the language files. run_child then
 * starts that copy with an environment that points home, registry, runtime and music into the
 * folder and that sets the child marker variable. It returns the child's stdout, read through a
 * pipe, and can report the wait status and the CPU time from wait4.
 */
#include "bench/support/BenchChild.h"

#include "tests/app/support/ChildSpawn.h"

#include <map>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tonaro::bench {

namespace {

// Reads the Linux /proc link to this process's executable.
fs::path own_executable() { return fs::read_symlink("/proc/self/exe"); }

// This process's environment with the child's settings over it, as the
// "key=value" strings posix_spawn takes.
std::vector<std::string> child_environment(const fs::path& folder)
{
    // The settings below replace inherited values; the one inherited value that can survive is
    // SDL_AUDIODRIVER, when it is already set.
    std::map<std::string, std::string> variables = testing::own_environment();
    variables["SDL_VIDEODRIVER"] = "offscreen";
    if (!variables.count("SDL_AUDIODRIVER"))
        variables["SDL_AUDIODRIVER"] = "dummy";
    variables["XDG_RUNTIME_DIR"] = (folder / "runtime").string();
    variables["TONARO_REGISTRY"] = (folder / "registry.ini").string();
    variables["HOME"] = folder.string();
    variables["TONARO_FOLDER_WINDOWS"] = (folder / "music").string();
    variables[child_variable] = "1";
    return testing::environment_strings(variables);
}

}

void prepare_program_folder(const fs::path& folder)
{
    // The folder is emptied first because create_directory_symlink and copy_file fail when the
    // target already exists.
    fs::remove_all(folder);
    fs::create_directories(folder / "music");
    fs::create_directories(folder / "runtime");
    // Owner-only access, which XDG runtime directories require.
    fs::permissions(folder / "runtime", fs::perms::owner_all);
    const fs::path self = own_executable();
    testing::link_or_copy(self, folder / self.filename());
    fs::create_directory_symlink(fs::path(BENCH_DIST_DIR) / "skins", folder / "skins");
    // The FFmpeg module, found in lib/ beside the program as in dist/.
    if (fs::is_directory(fs::path(BENCH_DIST_DIR) / "lib"))
        fs::create_directory_symlink(fs::path(BENCH_DIST_DIR) / "lib", folder / "lib");
    // Only the .lng files directly in the dist folder are copied, not those in subfolders.
    for (const auto& entry : fs::directory_iterator(BENCH_DIST_DIR)) {
        if (entry.path().extension() == ".lng")
            fs::copy_file(entry.path(), folder / entry.path().filename());
    }
}

std::string run_child(const fs::path& folder, const std::vector<std::string>& arguments, int* status_out,
    double* cpu_out)
{
    std::vector<std::string> env_strings = child_environment(folder);
    std::vector<char*> env = testing::null_closed(env_strings);
    // The first argument is the full path of the linked copy, and it is also the path that
    // posix_spawn runs.
    std::vector<std::string> args { (folder / own_executable().filename()).string() };
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = testing::null_closed(args);

    int fds[2];
    // When no pipe can be made, the function returns an empty string and leaves status_out and
    // cpu_out unset.
    if (pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    // The child closes the read end. The parent closes the write end just after spawning, so the
    // read loop sees end-of-file once the child's stdout closes.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string output;
    char buffer[4096];
    ssize_t got;
    // Reads until end-of-file or a read error.
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, size_t(got));
    close(fds[0]);
    int status = 0;
    rusage usage {};
    // wait4 reaps this child and reports its CPU time alone, unlike a RUSAGE_CHILDREN total.
    wait4(pid, &status, 0, &usage);
    if (status_out)
        *status_out = status;
    if (cpu_out)
        *cpu_out = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
            + usage.ru_stime.tv_usec / 1e6;
    return output;
}

}
