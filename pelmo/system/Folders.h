#pragma once
// Deleting files, creating and enumerating folders, free space.

#include <string>
#include <string_view>

namespace pelmo {

bool delete_file(std::u16string_view path);
// Moves a file to a new name, replacing whatever had that name in one step
// (both names on one volume).
bool rename_file(std::u16string_view from, std::u16string_view to);

// Creates every folder of the path, parents first, logging each attempt as
// "CreateDirectoryW {folder} result=true|false".
void create_directories(std::u16string_view path);

class EntryVisitor {
public:
    virtual ~EntryVisitor() = default;
    // Each returns false to stop the whole enumeration.
    virtual bool on_file(const std::u16string& path) = 0;
    virtual bool on_folder(const std::u16string& path) = 0;
};

// Files matching file_pattern, then folders matching folder_pattern (and,
// when recursive, their contents before the next folder). Patterns use '*'
// and '?', matched case-insensitively. Entries come in name order.
void for_each_entry(EntryVisitor& visitor, std::u16string_view folder, std::u16string_view file_pattern,
    std::u16string_view folder_pattern, bool recursive);

// Whether the folder's entries can be listed (it exists and may be read).
bool can_list_folder(std::u16string_view folder);

bool matches_wildcard(std::u16string_view pattern, std::u16string_view name);

// Bytes free to the caller on the volume that holds the path; 0 on failure.
double free_space(std::u16string_view path);

}
