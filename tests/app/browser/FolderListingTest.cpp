/*
 * Checks the folder-reading helpers on device paths (backslash-separated, made from host paths by
 * pelmo::device_path). read_folder is expected to list the way up first, then folders, then audio
 * files, each group in name order ignoring letter case, and to leave out hidden names and other
 * files. An unreadable folder gives only the way up, and the root gives no way up. The remaining
 * tests cover is_root_folder, extension-based is_audio_file, normalise_folder's separator rules,
 * and row_for_path choosing a row for a remembered path. Each test builds its own TestFolder or
 * in-memory entries, so the tests share no state.
 */
#include "app/browser/FolderListing.h"

#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "pelmo/system/Paths.h"

using namespace tonaro;

namespace {

// Expected paths must be in the same device form that read_folder returns, so every host path goes
// through pelmo::device_path first.
std::u16string device(const std::filesystem::path& host) { return pelmo::device_path(host.string()); }

// Reduces a listing to its display names in order, so the whole order is checked by one vector
// comparison.
std::vector<std::u16string> names(const std::vector<FileEntry>& entries)
{
    std::vector<std::u16string> result;
    for (const FileEntry& e : entries)
        result.push_back(e.display_name);
    return result;
}

}

// Names starting with a dot are hidden, as on any Linux desktop.
TEST(FolderListing, TheWayUpThenFoldersThenAudioFilesByNameIgnoringCase)
{
    tonaro::testing::TestFolder folder;
    const auto dir = folder.path() / "music";
    std::filesystem::create_directories(dir / "Zeta");
    std::filesystem::create_directories(dir / "alpha");
    std::filesystem::create_directories(dir / ".config");
    // Of these eight files only four survive: notes.txt and noext are not audio, d.Wav.bak ends in
    // a non-audio extension, and .hidden.mp3 is hidden.
    for (const char* name :
        { "song.MP3", "b.wav", "A.ogg", "notes.txt", "c.mpc", "noext", "d.Wav.bak", ".hidden.mp3" })
        std::ofstream(dir / name) << "x";

    const std::u16string d = device(dir);
    const auto entries = read_folder(d);
    EXPECT_EQ(names(entries),
        (std::vector<std::u16string> { u"...", u"alpha", u"Zeta", u"A.ogg", u"b.wav", u"c.mpc",
            u"song.MP3" }));
    // The way up points at the parent folder with a trailing backslash and is shown as "...".
    EXPECT_EQ(entries[0], (FileEntry { device(folder.path()) + u"\\", u"...", EntryKind::Up }));
    EXPECT_EQ(entries[1], (FileEntry { d + u"\\alpha", u"alpha", EntryKind::Folder }));
    // Index 6 is the last row: the way up, two folders, then song.MP3 after A.ogg, b.wav and
    // c.mpc. An upper-case extension still counts as audio.
    EXPECT_EQ(entries[6], (FileEntry { d + u"\\song.MP3", u"song.MP3", EntryKind::AudioFile }));
}

TEST(FolderListing, AFolderThatCannotBeReadShowsOnlyTheWayUp)
{
    tonaro::testing::TestFolder folder;
    // "gone" is never created, so the read fails, yet the way up is still offered.
    const auto entries = read_folder(device(folder.path() / "gone"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, EntryKind::Up);
}

TEST(FolderListing, TheRootHasNoWayUp)
{
    // A backslash, a slash and an empty path all name the root. Its listing is non-empty, but its
    // first row must not be a way up.
    for (const char16_t* root : { u"\\", u"/", u"" }) {
        EXPECT_TRUE(is_root_folder(root));
        const auto entries = read_folder(root);
        ASSERT_FALSE(entries.empty());
        EXPECT_NE(entries[0].kind, EntryKind::Up);
    }
    EXPECT_FALSE(is_root_folder(u"\\home"));
}

TEST(FolderListing, AudioFilesAreKnownByTheirExtensionInAnyCase)
{
    for (const char16_t* yes : { u"a.mp3", u"\\x\\b.WAV", u"c.Ogg", u"d.mpc", u"e.FLAC", u"f.opus", u"g.m4a",
             u"h.M4B", u"i.aac", u"j.alac", u"k.aif", u"l.AIFF", u"m.wma", u"n.ac3", u"o.mp4", u"p.m4v",
             u"q.MOV", u"r.mkv", u"s.webm" })
        EXPECT_TRUE(is_audio_file(yes));
    // Rejected cases: no dot at all, an audio extension on a folder part of the path, an audio
    // name followed by another extension, and near misses such as .avi and .mp4x.
    for (const char16_t* no :
        { u"a.txt", u"mp3", u"\\x.mp3\\y", u"b.wav.txt", u"c.flac.part", u"d.m4a.part", u"e.avi", u"f.mp4x" })
        EXPECT_FALSE(is_audio_file(no));
}

TEST(FolderListing, FoldersAreNormalisedToOneLeadingSeparatorAndNoTrailingOne)
{
    EXPECT_EQ(normalise_folder(u"/home/me/"), u"\\home\\me");
    EXPECT_EQ(normalise_folder(u"home"), u"\\home");
    EXPECT_EQ(normalise_folder(u""), u"\\");
    EXPECT_EQ(normalise_folder(u"/"), u"\\");
}

TEST(FolderListing, ARememberedPathSelectsItsRowOrItsNeighbour)
{
    // Rows are in the order read_folder would give them, which the neighbour lookups rely on.
    const std::vector<FileEntry> entries = {
        { u"\\m", u"...", EntryKind::Up },
        { u"\\m\\b", u"b", EntryKind::Folder },
        { u"\\m\\d.mp3", u"d.mp3", EntryKind::AudioFile },
        { u"\\m\\f.mp3", u"f.mp3", EntryKind::AudioFile },
    };
    // Trace: "\m\e.mp3" is missing and sorts between d.mp3 (row 2) and f.mp3 (row 3), so the row
    // before it, 2, is chosen. "\m\a" sorts before "b", so it falls back to row 0.
    struct Case {
        const char* what;
        std::u16string path;
        int row;
    } cases[] = {
        { "empty selects the first row", u"", 0 },
        { "exact match", u"\\m\\d.mp3", 2 },
        { "vanished file: the row before it", u"\\m\\e.mp3", 2 },
        { "letter case is ignored for neighbours", u"\\m\\E.MP3", 2 },
        { "after the last", u"\\m\\z.mp3", 3 },
        { "before every row but the first", u"\\m\\a", 0 },
        { "the folder one came from", u"\\m\\b", 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(row_for_path(entries, c.path), c.row);
    }
    // With no rows there is nothing to select, so -1 comes back.
    EXPECT_EQ(row_for_path({}, u"\\m"), -1);
}
