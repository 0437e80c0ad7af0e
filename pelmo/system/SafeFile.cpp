/*
 * Makes a new file complete under a temporary name beside its target, flushes it, and renames it
 * onto the target, so a reader sees either the old file or the complete new one.
 * create_temporary_beside first clears abandoned partial files, then tries random names with
 * exclusive creation. publish_file flushes the temporary through a descriptor that does not follow
 * links, renames it (replacing or not), then flushes the folder that holds the new name.
 * write_whole_file chains the two, closing the file before publishing, and removes the temporary
 * whenever writing or publishing fails.
 */
#include "pelmo/system/SafeFile.h"

#include "pelmo/system/File.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/PartialFiles.h"
#include "pelmo/system/Paths.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace pelmo {

namespace {

// 16 hex digits from the kernel's random source: a name nobody can
// plant a link at in advance.
std::u16string random_suffix()
{
    // When getrandom fails or returns fewer than 8 bytes, the value is the process id shifted into
    // the high half, XORed with the stack address of `value` (shift binds tighter than XOR).
    uint64_t value = 0;
    if (getrandom(&value, sizeof value, 0) != sizeof value)
        value = uint64_t(::getpid()) << 32 ^ uint64_t(reinterpret_cast<uintptr_t>(&value));
    std::u16string text;
    // The lowest nibble comes first and all 16 digits are always written: 0x1234 gives
    // "4321000000000000".
    for (int i = 0; i < 16; ++i, value >>= 4)
        text.push_back(u"0123456789abcdef"[value & 15]);
    return text;
}

// Opens `host` read-only without following a final symbolic link and fsyncs it; `flags` adds
// O_DIRECTORY for folders. It returns false when the open or the fsync fails, and publish_file
// reads errno right after a false result.
bool sync_host(const std::string& host, int flags)
{
    int fd = ::open(host.c_str(), flags | O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// "a/b.txt" gives "a", "/b.txt" gives "/", and "b.txt" with no slash gives the current folder ".".
std::string host_folder_of(const std::string& host)
{
    size_t slash = host.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : host.substr(0, slash);
}

// The non-replacing rename: renameat2 where the file system has it, else
// a hard link (which never replaces) and removing the old name.
Published rename_without_replacing(const std::string& from, const std::string& to, int& error)
{
    // With RENAME_NOREPLACE the kernel checks and renames in one step, so a name taken by another
    // process meanwhile fails with EEXIST instead of being overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return Published::Done;
    error = errno;
    if (error == EEXIST)
        return Published::TargetExists;
    // Only errors that mean the call or flag is unsupported fall through to the link path; any
    // other error, such as a missing file or a denied permission, is final.
    if (error != EINVAL && error != ENOSYS && error != ENOTSUP)
        return Published::Failed;
    // link fails with EEXIST when `to` exists; after it succeeds both names refer to the file, so
    // removing `from` leaves only the target.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return Published::Done;
    }
    error = errno;
    return error == EEXIST ? Published::TargetExists : Published::Failed;
}

}

std::optional<std::u16string> create_temporary_beside(std::u16string_view target, File& file,
    unsigned permissions)
{
    std::u16string expanded = expand(target);
    std::u16string folder = directory_part(expanded);
    std::u16string name = file_name(expanded);
    // What writers that were killed or cut off left here goes first.
    remove_abandoned_partials(
        folder.empty() ? std::string(".") : host_path(remove_trailing_separator(folder)));
    // Up to eight names are tried. Only EEXIST, a name collision, leads to another try; any other
    // error ends at once with nothing.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // For a target named a.cfg the temporary is ".a.cfg.partial-" plus the writer tag and 16
        // hex digits, in the same folder, so the later rename stays within one file system.
        std::u16string path = folder + u"." + name + u".partial-" + partial_writer_tag() + random_suffix();
        if (file.create_new(path, permissions))
            return path;
        if (file.last_error() != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

PublishResult publish_file(std::u16string_view temporary, std::u16string_view target, Publish how)
{
    const std::string from = host_path(temporary);
    const std::string to = host_path(target);
    int failure = 0;
    Published result = Published::Failed;
    // The contents are flushed before any rename; otherwise, after a power loss, the target name
    // could end up on a file whose data never reached the disk. A failed flush publishes nothing.
    if (!sync_host(from, 0)) {
        failure = errno;
    } else if (how == Publish::Replace) {
        // rename replaces an existing target in one step.
        if (::rename(from.c_str(), to.c_str()) == 0)
            result = Published::Done;
        else
            failure = errno;
    } else {
        result = rename_without_replacing(from, to, failure);
    }
    // The result of the folder flush is ignored: once renamed, the publishing counts as Done.
    if (result == Published::Done) {
        // The new name itself lives in the folder.
        sync_host(host_folder_of(to), O_DIRECTORY);
        failure = 0;
    } else {
        log() << u"publish_file {" << temporary << u"} -> {" << target << u"} error=" << failure << u"\n";
    }
    // TargetExists carries an empty Failure, so callers tell it from Failed by the status alone.
    return { result, result == Published::Failed ? Failure::from_errno(failure) : Failure() };
}

// After a failure the temporary is removed, so nothing partial stays beside `path`. After success
// no temporary name remains, since the file was renamed.
bool write_whole_file(std::u16string_view path, std::string_view bytes, unsigned permissions)
{
    File file;
    auto temporary = create_temporary_beside(path, file, permissions);
    if (!temporary)
        return false;
    // A short write counts as a failure.
    bool written = file.write(bytes.data(), bytes.size()) == bytes.size();
    file.close();
    if (!written || !publish_file(*temporary, path, Publish::Replace).done()) {
        ::unlink(host_path(*temporary).c_str());
        return false;
    }
    return true;
}

bool sync_folder_of(std::u16string_view path)
{
    return sync_host(host_folder_of(host_path(path)), O_DIRECTORY);
}

}
