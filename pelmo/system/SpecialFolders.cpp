/*
 * Resolves each special folder to a host path and returns it in device form. special_folder first
 * reads the folder's override variable. Otherwise default_folder uses the user-dirs file under the
 * config home, the config or data home, or the home folder. A trailing slash is dropped, and an
 * empty or over-long result becomes empty text.
 */
#include "pelmo/system/SpecialFolders.h"

#include "pelmo/system/Paths.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace pelmo {

namespace {

// Folder paths are at most 1,024 characters; longer ones cannot be resolved.
constexpr size_t max_folder_length = 1024;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string home_folder()
{
    // HOME wins; the password database is asked only when HOME is unset or empty. No entry there
    // gives empty text.
    std::string home = environment("HOME");
    if (!home.empty())
        return home;
    if (const passwd* entry = getpwuid(getuid()))
        return entry->pw_dir ? entry->pw_dir : "";
    return {};
}

std::string config_home()
{
    std::string config = environment("XDG_CONFIG_HOME");
    // An empty XDG_CONFIG_HOME counts as unset.
    return config.empty() ? home_folder() + "/.config" : config;
}

std::string data_home()
{
    std::string data = environment("XDG_DATA_HOME");
    return data.empty() ? home_folder() + "/.local/share" : data;
}

// Looks up XDG_<NAME>_DIR in the user-dirs file ("$HOME/Music" style).
std::string xdg_user_dir(const std::string& name, const std::string& fallback)
{
    // A missing file reads as no lines, so the fallback under the home folder is used.
    std::ifstream file(config_home() + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_" + name + "_DIR=";
    while (std::getline(file, line)) {
        if (!line.starts_with(key))
            continue;
        std::string value = line.substr(key.size());
        // The line XDG_MUSIC_DIR="$HOME/Music" yields the home folder + "/Music". Only a value
        // that starts with '/' after this is taken; a relative one is skipped and the search goes
        // on.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.starts_with("$HOME"))
            value = home_folder() + value.substr(5);
        if (!value.empty() && value.front() == '/')
            return value;
    }
    return home_folder() + "/" + fallback;
}

std::string default_folder(SpecialFolder folder)
{
    switch (folder) {
    case SpecialFolder::MyDocuments:
        return xdg_user_dir("DOCUMENTS", "Documents");
    case SpecialFolder::Windows:
        return xdg_user_dir("MUSIC", "Music");
    case SpecialFolder::Startup:
        return config_home() + "/autostart";
    case SpecialFolder::Programs:
    // Programs and StartMenu share one folder.
    case SpecialFolder::StartMenu:
        return data_home() + "/applications";
    case SpecialFolder::ProgramFiles:
        return home_folder();
    }
    return {};
}

const char* override_variable(SpecialFolder folder)
{
    switch (folder) {
    case SpecialFolder::MyDocuments:
        return "TONARO_FOLDER_MY_DOCUMENTS";
    case SpecialFolder::Windows:
        return "TONARO_FOLDER_WINDOWS";
    case SpecialFolder::Startup:
        return "TONARO_FOLDER_STARTUP";
    case SpecialFolder::Programs:
        return "TONARO_FOLDER_PROGRAMS";
    case SpecialFolder::StartMenu:
        return "TONARO_FOLDER_START_MENU";
    case SpecialFolder::ProgramFiles:
        return "TONARO_FOLDER_PROGRAM_FILES";
    }
    return "";
}

}

std::u16string special_folder(SpecialFolder folder)
{
    std::string host = environment(override_variable(folder));
    if (host.empty())
        host = default_folder(folder);
    // A trailing slash is dropped, but "/" alone is kept.
    if (host.size() > 1 && host.back() == '/')
        host.pop_back();
    // An override counts only when it is non-empty. Over-long paths give empty text rather than a
    // cut path.
    if (host.empty() || host.size() > max_folder_length)
        return {};
    return device_path(host);
}

}
