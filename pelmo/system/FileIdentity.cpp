/*
 * Compares two names with stat, which follows links; one device and inode number mean one file.
 */
#include "pelmo/system/FileIdentity.h"

#include "pelmo/system/Paths.h"

#include <sys/stat.h>

namespace pelmo {

bool same_file(std::u16string_view a, std::u16string_view b)
{
    struct stat first, second;
    if (::stat(host_path(a).c_str(), &first) != 0 || ::stat(host_path(b).c_str(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}
