/*
 * Keeps the user's custom sound theme: a sounds folder under the data home, a theme folder inside
 * it, an index.theme, and one symbolic link per event. open_theme reaches both folders with openat
 * from a descriptor of the data home, refusing links, non-folders and folders owned by others.
 * Every later step works relative to the theme descriptor rather than by path. link_theme_sound
 * makes any missing folders and index, then swaps in a new link by rename. unlink_theme_sound
 * removes only a link and reports what remains, and theme_sound_target reads a link back. Each
 * descriptor closes when its ThemeFolders goes out of scope.
 */
#include "pelmo/system/SoundThemeFolder.h"

#include "pelmo/system/Log.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/UserFolders.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pelmo {

namespace {

constexpr const char* sounds_name = "sounds";
constexpr const char* index_name = "index.theme";
// An index.theme is a few lines; anything larger is not read.
constexpr size_t max_index_bytes = 64 * 1024;

// A folder descriptor that closes itself.
class FolderHandle {
public:
    FolderHandle() = default;
    explicit FolderHandle(int fd)
        : m_fd(fd)
    {
    }
    ~FolderHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderHandle(FolderHandle&& other) noexcept
        : m_fd(other.m_fd)
    {
        // -1 marks the moved-from handle, so its destructor closes nothing.
        other.m_fd = -1;
    }
    // Swapping hands this handle's previous descriptor to `other`, whose destructor then closes
    // it, so assignment neither leaks nor closes twice.
    FolderHandle& operator=(FolderHandle&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd { -1 };
};

std::string data_home() { return host_path(user_data_home()); }

// Logs the problem and builds the failed result. `error` stays 0 for problems that are not OS
// failures, such as IsLink or NotOwned.
SoundFolderResult problem(SoundFolderProblem kind, const std::string& folder, int error = 0)
{
    log() << u"SoundThemeFolder {" << device_path(folder) << u"} problem=" << static_cast<int>(kind)
          << u" error=" << error << u"\n";
    return { kind, error, device_path(folder) };
}

// Every missing folder of `path`, parents first, mode 0700 (as the XDG base
// directory rules ask of the data home).
void make_folders(const std::string& path)
{
    // The search starts at index 1, so the leading '/' of an absolute path never yields mkdir("").
    // For "/a/b" it makes "/a", then "/a/b" (substr with npos takes the whole path). mkdir errors,
    // EEXIST included, are ignored; the open that follows reports a folder that could not be made.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos)
            break;
    }
}

// Opens the folder `name` inside `parent` (created, mode 0700, when missing
// and `create`) without following a link, and checks that it is the user's.
SoundFolderResult open_checked(int parent, const std::string& parent_path, const char* name, bool create,
    FolderHandle& folder)
{
    const std::string path = parent_path + "/" + name;
    // EEXIST is accepted: the existing entry is then checked by the open below, like any other.
    if (create && ::mkdirat(parent, name, 0700) != 0 && errno != EEXIST)
        return problem(SoundFolderProblem::Failed, path, errno);
    // O_NOFOLLOW makes the open fail on a final symbolic link, and O_DIRECTORY fails on anything
    // but a folder; the fstatat below tells which case it was.
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved before fstatat can overwrite it.
        const int error = errno;
        struct stat entry { };
        if (::fstatat(parent, name, &entry, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISLNK(entry.st_mode))
                return problem(SoundFolderProblem::IsLink, path);
            if (!S_ISDIR(entry.st_mode))
                return problem(SoundFolderProblem::NotFolder, path);
        }
        // When the entry is a folder or cannot be examined, the open's own error is returned, e.g.
        // ENOENT for a missing name.
        return problem(SoundFolderProblem::Failed, path, error);
    }
    // The handle is stored before the owner check, so a NotOwned folder's descriptor is still
    // closed through the caller's ThemeFolders.
    folder = FolderHandle(fd);
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return problem(SoundFolderProblem::Failed, path, errno);
    // The owner is compared with the effective user id, the one under which this process creates
    // files.
    if (info.st_uid != ::geteuid())
        return problem(SoundFolderProblem::NotOwned, path);
    return {};
}

// The sounds folder and the theme folder in it, both checked.
struct ThemeFolders {
    FolderHandle sounds;
    FolderHandle theme;
};

// Only `create` makes missing folders; without it, a missing sounds or theme folder ends as Failed
// with ENOENT. home_folder closes the home descriptor on return, while the two checked handles
// leave through `folders`.
SoundFolderResult open_theme(bool create, ThemeFolders& folders)
{
    const std::string home = data_home();
    if (create)
        make_folders(home);
    const int home_fd = ::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home_fd < 0)
        return problem(SoundFolderProblem::Failed, home, errno);
    FolderHandle home_folder(home_fd);
    SoundFolderResult result = open_checked(home_fd, home, sounds_name, create, folders.sounds);
    if (!result.ok())
        return result;
    const std::string sounds = home + "/" + sounds_name;
    return open_checked(folders.sounds.fd(), sounds, std::string(custom_sound_theme).c_str(), create,
        folders.theme);
}

std::string link_name(std::string_view event) { return std::string(event) + ".ogg"; }

// "Inherits" names the theme a sound not found here is looked up in.
std::string index_text(std::string_view inherits)
{
    // `inherits` is cut at its first line break, so it cannot add lines or groups to the file:
    // "a\nb" becomes "a".
    inherits = inherits.substr(0, inherits.find_first_of("\r\n"));
    return "[Sound Theme]\nName=Custom\nInherits=" + std::string(inherits) + "\nDirectories=.\n";
}

// index.theme, written whole under a name of its own and then given its
// name only when there is none yet: an existing one is never touched.
SoundFolderResult make_index(int theme, const std::string& theme_path, std::string_view inherits)
{
    // An entry of any kind named index.theme, even a link, counts as existing and is left alone.
    struct stat entry { };
    if (::fstatat(theme, index_name, &entry, AT_SYMLINK_NOFOLLOW) == 0)
        return {};
    // Any stat error other than a missing name stops here.
    if (errno != ENOENT)
        return problem(SoundFolderProblem::Failed, theme_path, errno);
    // The temporary name carries the process id. A leftover from an earlier run with the same id
    // is removed first, so the O_EXCL open can succeed.
    const std::string temporary = ".index.theme." + std::to_string(::getpid());
    ::unlinkat(theme, temporary.c_str(), 0);
    const int fd
        = ::openat(theme, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return problem(SoundFolderProblem::Failed, theme_path, errno);
    const std::string text = index_text(inherits);
    // Success needs the whole text written by one write call and flushed before the rename, so
    // index.theme never names an empty or partial file.
    bool written
        = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    int error = written ? 0 : errno;
    ::close(fd);
    // If another writer made index.theme meanwhile, the EEXIST from RENAME_NOREPLACE counts as
    // success and their file is kept.
    if (written && ::renameat2(theme, temporary.c_str(), theme, index_name, RENAME_NOREPLACE) != 0
        && errno != EEXIST) {
        written = false;
        error = errno;
    }
    ::unlinkat(theme, temporary.c_str(), 0);
    // The temporary has been removed in every case by now; after a successful rename it no longer
    // existed.
    if (!written)
        return problem(SoundFolderProblem::Failed, theme_path, error);
    return {};
}

// The sound file as an absolute host path.
std::string absolute_host(std::u16string_view path)
{
    // A relative path is joined to the current folder. If getcwd fails, e.g. for a current path
    // longer than 4096 bytes, the relative path is returned as it is.
    std::string host = host_path(expand(path));
    if (!host.empty() && host[0] == '/')
        return host;
    char here[4096];
    if (!::getcwd(here, sizeof here))
        return host;
    return std::string(here) + "/" + host;
}

std::optional<std::string> read_index(int theme)
{
    const int fd = ::openat(theme, index_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // At most max_index_bytes are read, and a longer file is cut there rather than refused. An
    // interrupted read is retried; end of file or any other error ends the loop with what was read
    // so far.
    std::string text(max_index_bytes, '\0');
    size_t filled = 0;
    while (filled < text.size()) {
        const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
    }
    ::close(fd);
    text.resize(filled);
    return text;
}

// Whether the theme holds anything but its index and `except`.
bool holds_other_sounds(int theme, const std::string& except)
{
    // A second descriptor to the same folder is opened through ".", because fdopendir takes over
    // its descriptor and closedir closes it, while the theme handle stays open.
    const int fd = ::openat(theme, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return false;
    }
    bool others = false;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        // Hidden names (a leading '.') are skipped, which also skips the temporaries this unit
        // makes. A folder that cannot be listed counts as holding nothing.
        if (name != "." && name != ".." && name != index_name && name != except && name[0] != '.') {
            others = true;
            break;
        }
    }
    ::closedir(listing);
    return others;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

}

std::u16string custom_sound_theme_folder()
{
    return device_path(data_home() + "/" + sounds_name + "/" + std::string(custom_sound_theme));
}

SoundFolderResult link_theme_sound(std::string_view event, std::u16string_view sound_file,
    std::string_view inherits)
{
    // stat follows links, so a link to a regular file is accepted as the sound file; a folder or a
    // missing path is not.
    const std::string target = absolute_host(sound_file);
    struct stat file { };
    if (::stat(target.c_str(), &file) != 0 || !S_ISREG(file.st_mode))
        return problem(SoundFolderProblem::NoSoundFile, target, errno);

    ThemeFolders folders;
    SoundFolderResult result = open_theme(true, folders);
    if (!result.ok())
        return result;
    const std::string theme_path = host_path(custom_sound_theme_folder());
    result = make_index(folders.theme.fd(), theme_path, inherits);
    if (!result.ok())
        return result;

    // A new link under a name of its own, then renamed over the old one:
    // the event never lacks a sound, nor points at a half-made link.
    const int theme = folders.theme.fd();
    const std::string name = link_name(event);
    // Event "bell" in process 42 makes ".bell.ogg.42". A leftover of that name is removed first,
    // since symlinkat never replaces an entry.
    const std::string temporary = "." + name + "." + std::to_string(::getpid());
    ::unlinkat(theme, temporary.c_str(), 0);
    if (::symlinkat(target.c_str(), theme, temporary.c_str()) != 0)
        return problem(SoundFolderProblem::Failed, theme_path, errno);
    // renameat replaces an existing "<event>.ogg" in one step, which is why the link is first made
    // under another name. If the rename fails, the temporary link is removed.
    if (::renameat(theme, temporary.c_str(), theme, name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(theme, temporary.c_str(), 0);
        return problem(SoundFolderProblem::Failed, theme_path, error);
    }
    ::fsync(theme);
    ::futimens(folders.sounds.fd(), nullptr);
    log() << u"link_theme_sound " << device_path(name) << u" -> {" << device_path(target) << u"}\n";
    return {};
}

ThemeSoundRemoval unlink_theme_sound(std::string_view event)
{
    ThemeSoundRemoval removal;
    ThemeFolders folders;
    removal.result = open_theme(false, folders);
    // Nothing to remove where there is no theme folder.
    if (removal.result.problem == SoundFolderProblem::Failed && removal.result.error == ENOENT)
        removal.result = {};
    // A missing theme folder passes the check above, but no handle was opened, so the negative
    // descriptor ends the work here.
    if (!removal.result.ok() || folders.theme.fd() < 0)
        return removal;
    const int theme = folders.theme.fd();
    const std::string name = link_name(event);
    struct stat entry { };
    // Only a symbolic link is removed; a regular file under that name stays, and `removed` stays
    // false.
    if (::fstatat(theme, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode)) {
        if (::unlinkat(theme, name.c_str(), 0) != 0) {
            removal.result
                = problem(SoundFolderProblem::Failed, host_path(custom_sound_theme_folder()), errno);
            return removal;
        }
        removal.removed = true;
        ::fsync(theme);
        ::futimens(folders.sounds.fd(), nullptr);
    }
    // Other sounds and Inherits are reported even when nothing was removed. `name` is excluded
    // because it may have just been deleted, or may still be a plain file.
    removal.other_sounds = holds_other_sounds(theme, name);
    if (const std::optional<std::string> index = read_index(theme))
        removal.inherits = inherits_of_index_theme(*index);
    return removal;
}

std::optional<std::u16string> theme_sound_target(std::string_view event)
{
    ThemeFolders folders;
    if (!open_theme(false, folders).ok())
        return std::nullopt;
    char target[4096];
    // readlinkat adds no terminating zero. A length that fills the whole 4096-byte buffer may mean
    // the target was cut, so it is refused. A plain file or a missing name fails readlinkat and
    // yields nothing.
    const ssize_t length = ::readlinkat(folders.theme.fd(), link_name(event).c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target)
        return std::nullopt;
    return device_path(std::string_view(target, static_cast<size_t>(length)));
}

std::optional<std::string> inherits_of_index_theme(std::string_view text)
{
    // in_group is true only for lines after a "[Sound Theme]" header; any other header turns it
    // off.
    bool in_group = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        // Skips past the newline; a last line without one takes the rest of the text.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            in_group = line == "[Sound Theme]";
            continue;
        }
        const size_t equals = line.find('=');
        // The key is compared after trimming. The first Inherits in the group decides, and any
        // later one is never read.
        if (!in_group || equals == std::string_view::npos || trimmed(line.substr(0, equals)) != "Inherits")
            continue;
        std::string_view value = trimmed(line.substr(equals + 1));
        // Only the first comma-separated entry is kept: "Inherits = a, b" gives "a".
        value = trimmed(value.substr(0, value.find(',')));
        // An empty first entry returns nothing at once, instead of searching on for another
        // Inherits line.
        if (value.empty())
            return std::nullopt;
        return std::string(value);
    }
    return std::nullopt;
}

}
