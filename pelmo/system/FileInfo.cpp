/*
 * Fills a FileInfo from one stat call; on failure only error is set and attributes stay all ones,
 * so exists() is false.
 */
#include "pelmo/system/FileInfo.h"

#include "pelmo/system/Paths.h"

#include <cerrno>
#include <ctime>
#include <sys/stat.h>

namespace pelmo {

namespace {

DateTime local_time(time_t seconds)
{
    DateTime result;
    tm broken {};
    // When the conversion fails, every field stays zero.
    if (localtime_r(&seconds, &broken)) {
        result.year = broken.tm_year + 1900;
        result.month = broken.tm_mon + 1;
        result.day = broken.tm_mday;
        result.hour = broken.tm_hour;
        result.minute = broken.tm_min;
        result.second = broken.tm_sec;
    }
    return result;
}

}

FileInfo::FileInfo(std::u16string_view path_)
    : path(path_)
{
    // A trailing separator is dropped before the lookup, and a path whose host form is empty means
    // the root.
    std::string host = host_path(remove_trailing_separator(path_));
    if (host.empty())
        host.push_back('/');
    struct stat info;
    if (::stat(host.c_str(), &info) != 0) {
        error = errno;
        return;
    }
    error = 0;
    attributes = S_ISDIR(info.st_mode) ? AttributeDirectory : AttributeNormal;
    if (!(info.st_mode & S_IWUSR))
        attributes |= AttributeReadOnly;
    std::u16string name = file_name(remove_trailing_separator(path_));
    if (!name.empty() && name[0] == u'.')
        attributes |= AttributeHidden;
    // Sizes of 4 GiB or more keep only their low 32 bits, so 5 GiB reads as 1 GiB.
    size = static_cast<uint32_t>(info.st_size);
    // Linux keeps no creation time in stat; the status change is the nearest.
    created = local_time(info.st_ctime);
    last_written = local_time(info.st_mtime);
}

}
