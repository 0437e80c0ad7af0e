/*
 * Works out the program's per-user folders from the XDG variables. Each public function goes
 * through base_folder, which takes the variable when it holds an absolute path and otherwise joins
 * the home folder with a fixed suffix, then strips trailing slashes before device_path converts
 * the result. The home folder comes from HOME, with the password database as fallback.
 */
#include "pelmo/system/UserFolders.h"

#include "pelmo/system/Paths.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace pelmo {

namespace {

// HOME, else the account's home from the password database.
std::string home_folder()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    return account_home_folder();
}

std::string base_folder(const char* variable, const char* below_home)
{
    const char* base = std::getenv(variable);
    std::string folder = base && base[0] == '/' ? std::string(base) : home_folder() + below_home;
    // Stripping the slashes keeps one separator before "/tonaro": XDG_CONFIG_HOME="/x/" gives
    // "/x", then "/x/tonaro".
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::u16string program_folder_under(const char* variable, const char* below_home)
{
    return device_path(base_folder(variable, below_home) + "/tonaro");
}

}

std::u16string user_config_folder() { return program_folder_under("XDG_CONFIG_HOME", "/.config"); }

std::u16string user_data_folder() { return program_folder_under("XDG_DATA_HOME", "/.local/share"); }

std::u16string user_data_home() { return device_path(base_folder("XDG_DATA_HOME", "/.local/share")); }

std::string account_home_folder()
{
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    // A failing lookup (a buffer too small included), a missing entry or a relative pw_dir all
    // fall through to "/nonexistent".
    if (getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir
        && found->pw_dir[0] == '/')
        return found->pw_dir;
    return "/nonexistent";
}

}
