#pragma once
// What the file browser lists: the way up, the sub-folders and the audio
// files (extensions mp3, wav, ogg, mpc) of one folder, in display order,
// and which row a remembered path falls on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tonaro {

// The values order the list: the way up first, then folders, then files.
enum class EntryKind : int32_t {
    Up = 1,
    Folder = 2,
    AudioFile = 4,
};

struct FileEntry {
    std::u16string path;
    std::u16string display_name;
    EntryKind kind { EntryKind::AudioFile };
    bool operator==(const FileEntry&) const = default;
};

bool is_audio_file(std::u16string_view path);
// "/", "\" and the empty text stand for the device's root.
bool is_root_folder(std::u16string_view folder);
// One trailing separator dropped, a leading "\" supplied, macros expanded.
std::u16string normalise_folder(std::u16string_view path);

// The rows for a folder: the way up (path: the parent folder, shown as
// "...") unless at the root, then folders, then audio files; each group by
// name with letter case ignored. A folder that cannot be read gives only
// the way up.
std::vector<FileEntry> read_folder(std::u16string_view folder);

// The row for `path`: an exact match (letter case counts), else the last
// row that sorts before it (letter case ignored, the first row excluded),
// else row 0; -1 when there are no rows. The empty path gives row 0.
int row_for_path(const std::vector<FileEntry>& entries, std::u16string_view path);

}
