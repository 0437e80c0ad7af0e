/*
 * Puts whole files in place through a hidden partial file named beside the target with this
 * process's id. That file takes the target's name by rename only once it is complete.
 */
#include "app/SafeFiles.h"

#include "pelmo/system/File.h"
#include "pelmo/system/FileInfo.h"
#include "pelmo/system/Folders.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"

#include <string>
#include <unistd.h>

namespace tonaro {

std::u16string partial_path_for(std::u16string_view target)
{
    const std::u16string expanded = pelmo::expand(target);
    return pelmo::join_path(pelmo::directory_part(expanded),
        u"." + pelmo::file_name(expanded) + u".partial-" + pelmo::to_wide(std::to_string(getpid())));
}

bool publish_file(std::u16string_view finished, std::u16string_view target, bool replace)
{
    if (!replace && pelmo::FileInfo(target).exists())
        return false;
    return pelmo::rename_file(finished, target);
}

bool write_file_atomically(std::u16string_view path, std::span<const uint8_t> bytes)
{
    const std::u16string partial = partial_path_for(path);
    bool written = false;
    {
        pelmo::File file(partial, pelmo::File::Write);
        // A short write counts as failure; the file is closed at the end of the block, before the
        // rename.
        written = file.is_open() && file.write(bytes.data(), bytes.size()) == bytes.size();
        file.flush();
    }
    if (written && pelmo::rename_file(partial, path))
        return true;
    // On any failure the partial file is removed and whatever was at path stays.
    pelmo::delete_file(partial);
    return false;
}

bool is_same_file(std::u16string_view a, std::u16string_view b)
{
    return pelmo::paths_equal(a, b);
}

}
