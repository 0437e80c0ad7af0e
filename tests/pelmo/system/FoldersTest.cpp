/*
 * Checks the folder helpers against real trees in a temporary folder: create_directories and the
 * log lines it leaves, the order, filters, recursion and early stop of for_each_entry, wildcard
 * matching, and free_space. Recorder is the visitor handed to for_each_entry; it turns each
 * callback into a "file " or "folder " line, so a whole walk can be compared with one expected
 * list.
 */
#include "pelmo/system/Folders.h"
#include "LogReader.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Registry.h"
#include "support/TestFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace pelmo;

namespace {

struct Recorder : EntryVisitor {
    std::vector<std::u16string> visits;
    // The number of visits after which record returns false and asks the walk to stop; SIZE_MAX
    // lets it run to the end.
    size_t stop_after { SIZE_MAX };
    bool on_file(const std::u16string& path) override { return record(u"file " + path); }
    bool on_folder(const std::u16string& path) override { return record(u"folder " + path); }
    bool record(std::u16string visit)
    {
        visits.push_back(std::move(visit));
        // Returns false once the count reaches stop_after: with 3, the third visit is still
        // recorded before the walk is told to stop, so exactly three are expected.
        return visits.size() < stop_after;
    }
};

void touch(const std::filesystem::path& path) { std::ofstream(path) << "x"; }

}

TEST(Folders, CreateDirectoriesLogsEveryStepFromTheRoot)
{
    tonaro::testing::TestFolder folder;
    // Logging is switched on through this registry value first, so each CreateDirectoryW attempt
    // leaves a line to check.
    ASSERT_TRUE(write_dword(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Log", 1));
    std::u16string base = device_path(folder.path().string());
    // The request uses forward slashes, yet the logged paths use backslashes, as the expected
    // lines show.
    create_directories(base + u"/new/b/c");
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "new" / "b" / "c"));

    auto lines = tonaro::testing::read_log_file().lines;
    ASSERT_GE(lines.size(), 4u);
    // The recursion starts at the empty root text, which cannot be made.
    EXPECT_EQ(lines.front(), u"CreateDirectoryW {} result=false");
    size_t n = lines.size();
    EXPECT_EQ(lines[n - 3], u"CreateDirectoryW {" + base + u"\\new} result=true");
    EXPECT_EQ(lines[n - 2], u"CreateDirectoryW {" + base + u"\\new\\b} result=true");
    EXPECT_EQ(lines[n - 1], u"CreateDirectoryW {" + base + u"\\new\\b\\c} result=true");
    // Existing ancestors report false and nothing stops.
    EXPECT_EQ(lines[n - 4], u"CreateDirectoryW {" + base + u"} result=false");
}

TEST(Folders, ForEachEntryFilesThenFoldersInNameOrder)
{
    tonaro::testing::TestFolder folder;
    auto root = folder.path() / "tree";
    std::filesystem::create_directories(root / "Beta" / "inner");
    std::filesystem::create_directories(root / "alpha");
    touch(root / "b.LNG");
    touch(root / "a.lng");
    touch(root / "c.txt");
    touch(root / "Beta" / "d.lng");
    touch(root / "Beta" / "inner" / "e.lng");

    std::u16string base = device_path(root.string());
    Recorder all;
    // Files matching *.lng, with case ignored so b.LNG counts and c.txt does not, come before
    // folders; names sort with case ignored (alpha before Beta), and a folder's own entries follow
    // it at once.
    for_each_entry(all, base, u"*.lng", u"*", true);
    std::vector<std::u16string> expected = {
        u"file " + base + u"\\a.lng",
        u"file " + base + u"\\b.LNG",
        u"folder " + base + u"\\alpha",
        u"folder " + base + u"\\Beta",
        u"file " + base + u"\\Beta\\d.lng",
        u"folder " + base + u"\\Beta\\inner",
        u"file " + base + u"\\Beta\\inner\\e.lng",
    };
    EXPECT_EQ(all.visits, expected);

    Recorder flat;
    for_each_entry(flat, base, u"*", u"*", false);
    EXPECT_EQ(flat.visits.size(), 5u); // three files, two folders, no recursion

    Recorder stopping;
    stopping.stop_after = 3;
    for_each_entry(stopping, base, u"*.lng", u"*", true);
    EXPECT_EQ(stopping.visits.size(), 3u);
}

TEST(Folders, WildcardMatching)
{
    struct Case {
        std::u16string pattern, name;
        bool matches;
    };
    const Case cases[] = {
        { u"*", u"anything.mp3", true },
        { u"*.lng", u"English.LNG", true },
        { u"*.lng", u"English.lng.bak", false },
        { u"?.mp3", u"a.mp3", true },
        { u"?.mp3", u"ab.mp3", false },
        { u"a*b*c", u"aXXbYYc", true },
        { u"a*b*c", u"aXXbYY", false },
        { u"*", u"", true },
        { u"", u"x", false },
    };
    // The whole name must match, with case ignored; * matches even an empty name, while an empty
    // pattern does not match "x".
    for (const auto& c : cases)
        EXPECT_EQ(matches_wildcard(c.pattern, c.name), c.matches);
}

TEST(Folders, FreeSpaceOfAnExistingVolume)
{
    tonaro::testing::TestFolder folder;
    EXPECT_GT(free_space(device_path(folder.path().string())), 0.0);
    // A path not yet made is measured on the folder that would hold it.
    EXPECT_GT(free_space(device_path((folder.path() / "not" / "yet").string())), 0.0);
}
