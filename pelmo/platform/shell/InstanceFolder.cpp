/*
 * Chooses the folder for the single-instance files and judges whether a folder may be trusted.
 * find_instance_folder first tries the private runtime folder, then a per-host folder under the
 * cache base, then the config base. It makes each fallback with make_folders and accepts it only
 * after is_safe_folder agrees. The Kind it returns tells whether a socket may be used or only
 * locks. Host and display names pass through file_name_part before they enter a path, so they
 * cannot add slashes.
 */
#include "pelmo/platform/shell/InstanceFolder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pelmo/system/Log.h"
#include "pelmo/system/Text.h"

namespace pelmo::platform {

namespace {

std::string home_folder()
{
    // A relative or empty HOME is ignored in favour of the password database. An empty result
    // means no home, and base_folder then gives nothing.
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir && *entry->pw_dir == '/' ? entry->pw_dir : "";
}

// An XDG base folder: the variable when it holds an absolute path, else the
// home folder's default.
std::string base_folder(const char* variable, const char* home_default)
{
    if (const char* value = std::getenv(variable); value && *value == '/')
        return value;
    std::string home = home_folder();
    return home.empty() ? "" : home + "/" + home_default;
}

// Makes the folder and the missing ones above it, each mode 0700.
void make_folders(const std::string& path)
{
    // The search starts at the second character so the leading '/' is not a cut: for /a/b it makes
    // /a, then /a/b. Any failure other than EEXIST stops at once, and the later safety check
    // decides whether the result is usable.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return;
        if (slash == std::string::npos)
            return;
    }
}

// Letters, digits, '.', '_' and '-' of the text; others become '_'.
std::string file_name_part(std::string_view text)
{
    std::string part;
    for (char c : text) {
        // Works byte by byte, so a multibyte UTF-8 character becomes one '_' per byte, and ':' or
        // '/' also become '_'. For example, ":0" gives "_0".
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
            || c == '_' || c == '-';
        part += plain ? c : '_';
    }
    return part;
}

std::string host_name()
{
    // One byte is held back and the buffer is zeroed, so the name stays terminated even when
    // gethostname truncates it.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0 || !*name)
        return "host";
    return file_name_part(name);
}

std::string display_name()
{
    // The Wayland display is tried first. With neither set the part is "none", and the names still
    // differ per host.
    for (const char* variable : { "WAYLAND_DISPLAY", "DISPLAY" }) {
        if (const char* value = std::getenv(variable); value && *value)
            return file_name_part(value);
    }
    return "none";
}

}

std::string InstanceFolder::file(std::u16string_view name, std::string_view suffix) const
{
    if (path.empty())
        return {};
    // An empty path gives an empty name rather than a relative one. For example, path /x, name
    // "life", qualifier "-h-_0" and suffix ".lock" give "/x/life-h-_0.lock".
    return path + "/" + to_utf8(name) + qualifier + std::string(suffix);
}

bool is_safe_folder(const std::string& path, bool private_only)
{
    struct stat info;
    // lstat does not follow a link, so a link fails S_ISDIR. The mask 0077 refuses any group or
    // other bit; 0022 refuses only their write bits.
    if (path.empty() || path[0] != '/' || lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != getuid() || (info.st_mode & (private_only ? 0077 : 0022)) != 0)
        return false;
    // The folders on its way, as named and as they really are: a folder
    // another user could change lets him swap what lies under it.
    auto parents_are_safe = [&info](const std::string& folder) {
        // Walks the prefixes from the nearest parent up to the root: for /a/b/c it checks /a/b,
        // then /a, then /. info is reused here because the checks on the folder itself are done.
        for (size_t slash = folder.rfind('/'); slash != std::string::npos;
             slash = slash == 0 ? std::string::npos : folder.rfind('/', slash - 1)) {
            std::string above = slash == 0 ? "/" : folder.substr(0, slash);
            // stat follows links here; a link on the way is covered because the resolved path is
            // walked too.
            if (stat(above.c_str(), &info) != 0 || (info.st_uid != getuid() && info.st_uid != 0))
                return false;
            // A folder others may write into passes only when it is sticky.
            if ((info.st_mode & 0022) && !(info.st_mode & S_ISVTX))
                return false;
        }
        return true;
    };
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return false;
    const std::string real = resolved;
    std::free(resolved);
    // Checking both the named and the resolved route refuses a link whose target passes through a
    // folder others control.
    return parents_are_safe(path) && parents_are_safe(real);
}

InstanceFolder find_instance_folder()
{
    InstanceFolder folder;
    // An empty result means the runtime folder was not accepted, and the cache fallback is tried
    // next.
    if (std::string runtime = private_folder(); !runtime.empty()) {
        folder.kind = InstanceFolder::Kind::Channel;
        folder.path = runtime;
        return folder;
    }
    if (std::string cache = base_folder("XDG_CACHE_HOME", ".cache"); !cache.empty()) {
        std::string fallback = cache + "/tonaro/instance-" + host_name();
        make_folders(fallback);
        // private_only: this folder will hold the socket, so others may not even enter it.
        if (is_safe_folder(fallback, true)) {
            log() << u"SingleInstance: the runtime folder is refused; using " << fallback << u"\n";
            folder.kind = InstanceFolder::Kind::Channel;
            folder.path = fallback;
            return folder;
        }
    }
    if (std::string config = base_folder("XDG_CONFIG_HOME", ".config"); !config.empty()) {
        std::string own = config + "/tonaro";
        make_folders(own);
        if (is_safe_folder(own, false)) {
            folder.kind = InstanceFolder::Kind::LockOnly;
            folder.path = own;
            // Host and display in the names let copies on different hosts or displays sharing this
            // folder each hold their own lock.
            folder.qualifier = "-" + host_name() + "-" + display_name();
        }
    }
    // With no usable base, the folder stays Kind None with an empty path.
    return folder;
}

}
