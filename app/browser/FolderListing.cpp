/*
 * Reads one folder into the browser's rows and finds rows by path. read_folder adds the way up
 * unless at the root, collects the visible sub-folders and audio files through a visitor, and
 * sorts them. row_for_path maps a remembered path back onto such a sorted list.
 */
#include "app/browser/FolderListing.h"

#include "pelmo/system/Folders.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace tonaro {

namespace {

std::u16string lowered(std::u16string_view text)
{
    std::u16string result(text);
    pelmo::to_lower(result);
    return result;
}

// A name starting with a dot is hidden on Linux, as file managers and
// shells treat it: a home folder would otherwise open on a screenful of
// configuration folders.
bool is_hidden(std::u16string_view name) { return !name.empty() && name.front() == u'.'; }

// Appends each visible audio file and folder to the vector it was given; both callbacks return
// true.
class ListingVisitor final : public pelmo::EntryVisitor {
public:
    explicit ListingVisitor(std::vector<FileEntry>& entries)
        : m_entries(entries)
    {
    }
    bool on_file(const std::u16string& path) override
    {
        std::u16string name = pelmo::file_name(path);
        if (!is_hidden(name) && is_audio_file(path))
            m_entries.push_back({ path, pelmo::displayed_path(name), EntryKind::AudioFile });
        return true;
    }
    bool on_folder(const std::u16string& path) override
    {
        std::u16string name = pelmo::file_name(path);
        if (!is_hidden(name))
            m_entries.push_back({ path, pelmo::displayed_path(name), EntryKind::Folder });
        return true;
    }

private:
    std::vector<FileEntry>& m_entries;
};

// By kind, then by name with letter case ignored; names equal but for
// their case keep a fixed order too.
void sort_entries(std::vector<FileEntry>& entries)
{
    // Each entry's key is lowered once, not at every comparison.
    std::vector<std::u16string> keys;
    keys.reserve(entries.size());
    for (const FileEntry& entry : entries)
        keys.push_back(lowered(entry.display_name));
    // The indices are sorted and the entries are then moved in that order, so no entry is copied
    // during the sort.
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t { 0 });
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        // Example: Up (1) before Folder (2) before AudioFile (4); "Beta" and "beta" share a key,
        // so the case-sensitive comparison puts "Beta" first.
        if (entries[a].kind != entries[b].kind)
            return entries[a].kind < entries[b].kind;
        if (keys[a] != keys[b])
            return keys[a] < keys[b];
        return entries[a].display_name < entries[b].display_name;
    });
    std::vector<FileEntry> sorted;
    sorted.reserve(entries.size());
    for (size_t i : order)
        sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

}

bool is_audio_file(std::u16string_view path)
{
    // Only the extension decides, compared lower-cased, so "Song.MP3" is listed.
    const std::u16string ext = lowered(pelmo::extension(path));
    // The last row: what FFmpeg's libraries read, music and video files' sound.
    static constexpr std::u16string_view known[] = { u"mp3", u"wav", u"ogg", u"mpc", u"flac", u"opus", u"m4a",
        u"m4b", u"aac", u"alac", u"aif", u"aiff", u"wma", u"ac3", u"mp4", u"m4v", u"mov", u"mkv", u"webm" };
    return std::find(std::begin(known), std::end(known), ext) != std::end(known);
}

bool is_root_folder(std::u16string_view folder)
{
    return folder.empty() || folder == u"/" || folder == u"\\";
}

std::u16string normalise_folder(std::u16string_view path)
{
    std::u16string folder = pelmo::remove_trailing_separator(path);
    // A path not starting with a separator or "%" gets a leading "/"; an empty path becomes "/".
    if (folder.empty() || (folder.front() != u'/' && folder.front() != u'\\' && folder.front() != u'%'))
        folder.insert(folder.begin(), u'/');
    return pelmo::expand(folder);
}

std::vector<FileEntry> read_folder(std::u16string_view folder)
{
    std::vector<FileEntry> entries;
    // The way up is added before sorting; its kind has the lowest value, so it stays first.
    if (!is_root_folder(folder))
        entries.push_back({ pelmo::parent(folder), u"...", EntryKind::Up });
    ListingVisitor visitor(entries);
    pelmo::for_each_entry(visitor, folder, u"*", u"*", false);
    sort_entries(entries);
    return entries;
}

int row_for_path(const std::vector<FileEntry>& entries, std::u16string_view path)
{
    if (entries.empty())
        return -1;
    if (path.empty())
        return 0;
    // The exact search runs from the end, so among duplicate paths the last row wins.
    for (size_t i = entries.size(); i-- > 0;) {
        if (entries[i].path == path)
            return static_cast<int>(i);
    }
    const std::u16string wanted = lowered(path);
    // The scan stops before row 0, which is only reached through the final return. Example: paths
    // "/x/a" and "/x/c" at rows 1 and 2 with "/x/b" wanted give row 1.
    for (size_t i = entries.size(); i-- > 1;) {
        if (lowered(entries[i].path) < wanted)
            return static_cast<int>(i);
    }
    return 0;
}

}
