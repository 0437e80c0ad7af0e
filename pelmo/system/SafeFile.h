#pragma once
// Writing files so that nothing is lost: a new file is made complete under a
// hidden temporary name beside its target, flushed to the disk, and only
// then takes the target's name in one step (the folder flushed after it).
// A crash or a power loss leaves the old file or the new one, never an empty
// or cut one, and no planted link is ever followed.
//
//     File file;
//     auto temporary = create_temporary_beside(target, file);
//     ... write, close ...
//     switch (publish_file(*temporary, target, Publish::NeverReplace)) ...

#include "pelmo/system/Failure.h"

#include <optional>
#include <string>
#include <string_view>

namespace pelmo {

class File;

// Creates a new, empty file beside `target` named "." + its name +
// ".partial-" + this process's tag and a random suffix (PartialFiles.h),
// exclusively and without following links, and leaves it open in `file`.
// Partial files in that folder whose writer has ended are removed first.
// Nothing when it cannot be created (the error is `file.last_error()`).
std::optional<std::u16string> create_temporary_beside(std::u16string_view target, File& file,
    unsigned permissions = 0666);

enum class Publish {
    Replace, // an existing target is replaced (the user said so)
    NeverReplace, // an existing target is kept and the publishing fails
};

enum class Published {
    Done,
    TargetExists, // NeverReplace found the name taken: the temporary is kept
    Failed, // see the error; the temporary is kept
};

struct PublishResult {
    Published status { Published::Failed };
    Failure failure; // why, when Failed
    bool done() const { return status == Published::Done; }
};

// Gives the complete file at `temporary` the name `target` (both in one
// folder): flushes its contents first, renames (never replacing when so
// asked, even against another process taking the name meanwhile), then
// flushes the folder.
PublishResult publish_file(std::u16string_view temporary, std::u16string_view target, Publish how);

// Replaces (or creates) the file at `path` with `bytes` in one step, through
// a temporary file and publish_file. For small files: settings, the registry.
bool write_whole_file(std::u16string_view path, std::string_view bytes, unsigned permissions = 0666);

// Flushes the folder that holds `path`, so that a new name in it survives a
// power loss.
bool sync_folder_of(std::u16string_view path);

}
