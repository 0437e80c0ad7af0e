/*
 * Finds and deletes hidden partial files whose writing process has ended. A writer is named by its
 * process id and its start time from /proc, so a reused id is told apart. start_time_of reads that
 * time, writer_of takes the id and time out of a file name, and writer_is_gone compares the two.
 * partial_writer_tag builds the same pair for this process. remove_abandoned_partials walks one
 * folder and removes only regular files of this user whose writer is gone.
 */
#include "pelmo/system/PartialFiles.h"

#include "pelmo/system/Descriptor.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Text.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace pelmo {

namespace {

constexpr std::string_view partial_marker = ".partial-";

// A process's start time from /proc/PID/stat (field 22, after the command
// name in parentheses, which may itself hold blanks and parentheses);
// none when the process does not exist or /proc cannot tell.
std::optional<uint64_t> start_time_of(const std::string& pid)
{
    std::ifstream in("/proc/" + pid + "/stat");
    // A missing or unreadable file leaves the text empty, so the rfind below fails and the answer
    // is none.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The last ')' ends the command name even when the name itself holds ')': in "12 (a) b) S 1
    // ..." the state field starts after the second one.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    // Fields from the third on: state is 3, start time is 22.
    size_t at = close + 1;
    // Each pass skips the blanks before one field and stops on the blank after it, so at points at
    // a blank when the next pass begins.
    for (int field = 3; field <= 22; ++field) {
        while (at < text.size() && text[at] == ' ')
            ++at;
        const size_t end = text.find(' ', at);
        if (field == 22) {
            const std::string_view value
                = std::string_view(text).substr(at, end == std::string::npos ? end : end - at);
            uint64_t start = 0;
            const auto [last, error] = std::from_chars(value.data(), value.data() + value.size(), start);
            // Empty text, a non-digit, trailing characters or a number too large for 64 bits each
            // give none, never a partial value.
            if (value.empty() || error != std::errc() || last != value.data() + value.size())
                return std::nullopt;
            return start;
        }
        if (end == std::string::npos)
            return std::nullopt;
        at = end;
    }
    return std::nullopt;
}

bool all_of(std::string_view text, std::string_view allowed)
{
    return !text.empty() && text.find_first_not_of(allowed) == std::string_view::npos;
}

struct WriterTag {
    std::string pid, start;
};

// The writer named by a partial file's name, when the name has the pattern.
std::optional<WriterTag> writer_of(std::string_view name)
{
    if (name.empty() || name.front() != '.')
        return std::nullopt;
    const size_t marker = name.rfind(partial_marker);
    // The marker must leave at least one name character after the leading dot: ".x.partial-..."
    // puts it at 2, the smallest accepted.
    if (marker == std::string_view::npos || marker < 2)
        return std::nullopt;
    std::string_view rest = name.substr(marker + partial_marker.size());
    const size_t first = rest.find('-');
    const size_t second = first == std::string_view::npos ? first : rest.find('-', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    const std::string_view pid = rest.substr(0, first), start = rest.substr(first + 1, second - first - 1),
                           random = rest.substr(second + 1);
    // For example ".a.mp3.partial-1234-567-0123456789abcdef" gives pid "1234" and start "567". Ten
    // digits bound the id and twenty a 64-bit start time; a third '-' falls into the random part
    // and fails its hex check.
    if (!all_of(pid, "0123456789") || pid.size() > 10 || !all_of(start, "0123456789") || start.size() > 20
        || random.size() != 16 || !all_of(random, "0123456789abcdef"))
        return std::nullopt;
    return WriterTag { std::string(pid), std::string(start) };
}

bool writer_is_gone(const WriterTag& writer)
{
    // No start time, as for an id that /proc no longer lists, counts as gone.
    const std::optional<uint64_t> start = start_time_of(writer.pid);
    // A process by that id that started at another time is another process.
    return !start || std::to_string(*start) != writer.start;
}

}

std::u16string partial_writer_tag()
{
    // Computed on first use only, and C++ runs this initializer once even when threads race.
    // Without /proc the start time is written as 0.
    static const std::u16string tag = [] {
        const std::string pid = std::to_string(::getpid());
        const std::optional<uint64_t> start = start_time_of(pid);
        return from_utf8(pid + "-" + std::to_string(start.value_or(0)) + "-");
    }();
    return tag;
}

int remove_abandoned_partials(const std::string& host_folder)
{
    // Without /proc nothing can be told about writers: nothing is removed.
    if (!start_time_of(std::to_string(::getpid())))
        return 0;
    // An empty folder means the root; O_NOFOLLOW refuses a folder that is itself a symbolic link.
    Descriptor folder(::open(host_folder.empty() ? "/" : host_folder.c_str(),
        O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
    if (!folder)
        return 0;
    // The listing gets its own duplicate descriptor, which closedir closes, so folder stays open
    // for fstatat and unlinkat.
    DIR* listing = ::fdopendir(::dup(folder.get()));
    if (!listing)
        return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        const std::optional<WriterTag> writer = writer_of(name);
        if (!writer || !writer_is_gone(*writer))
            continue;
        struct stat info;
        // The entry itself is examined, not what a link points to, so links, folders and other
        // users' files are kept.
        if (::fstatat(folder.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)
            || info.st_uid != ::geteuid())
            continue;
        if (::unlinkat(folder.get(), entry->d_name, 0) == 0) {
            ++removed;
            log() << u"remove_abandoned_partials {" << from_utf8(host_folder) << u"} " << from_utf8(name)
                  << u"\n";
        }
    }
    ::closedir(listing);
    return removed;
}

}
