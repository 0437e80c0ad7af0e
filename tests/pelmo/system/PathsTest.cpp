/*
 * Checks the path helpers against fixed inputs. The one-argument string functions run from a
 * single table of function pointers, while join_path, macro expansion, app identity, comparison
 * and host/device conversion each get a test of their own. Device paths use backslashes: expand
 * and join_path turn forward slashes into backslashes, and host_path turns them back into forward
 * slashes with UTF-8 text. Tests that expand macros set environment variables first, and the
 * special-folder results depend on those calls.
 */
#include "pelmo/system/Paths.h"
#include "pelmo/system/AppIdentity.h"
#include "pelmo/system/SpecialFolders.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace pelmo;

namespace {

// One table row: a label printed on failure, the function under test, its argument and the exact
// result it must return.
struct PathCase {
    const char* what;
    std::u16string (*function)(std::u16string_view);
    std::u16string input;
    std::u16string expected;
};

}

TEST(Paths, PlainFunctions)
{
    // A dot before the last separator counts for nothing, so "\a.b\c" has no extension, while
    // "\a\c.tar.gz" yields only "gz". root_of keeps the first component and ends it with a
    // backslash, so "a/b" gives "a\".
    const PathCase cases[] = {
        { "extension after a separator is none", extension, u"\\a.b\\c", u"" },
        { "extension is the last dot's", extension, u"\\a\\c.tar.gz", u"gz" },
        { "extension without dot", extension, u"name", u"" },
        { "extension with forward slash after dot", extension, u"a.b/c", u"" },
        { "strip_extension keeps inner dots", strip_extension, u"\\a\\c.tar.gz", u"\\a\\c.tar" },
        { "strip_extension without dot", strip_extension, u"\\a.b\\c", u"\\a.b\\c" },
        { "file_name after last separator", file_name, u"\\a/b\\c.mp3", u"c.mp3" },
        { "file_name without separator", file_name, u"c.mp3", u"c.mp3" },
        { "file_name of a folder path", file_name, u"\\a\\", u"" },
        { "directory_part keeps separator", directory_part, u"\\a\\b.mp3", u"\\a\\" },
        { "directory_part without separator", directory_part, u"b.mp3", u"" },
        { "remove_trailing_separator drops one", remove_trailing_separator, u"\\a\\\\", u"\\a\\" },
        { "remove_trailing_separator slash", remove_trailing_separator, u"/a/", u"/a" },
        { "parent of folder with separator", parent, u"\\a\\b\\", u"\\a\\" },
        { "parent of file", parent, u"\\a\\b.mp3", u"\\a\\" },
        { "parent of root", parent, u"\\", u"" },
        { "base_name", base_name, u"\\music\\song.live.mp3", u"song.live" },
        { "root_of", root_of, u"\\Storage Card\\x", u"\\" },
        { "root_of relative", root_of, u"a/b", u"a\\" },
        { "root_of without separator", root_of, u"abc", u"" },
    };
    // All rows share one EXPECT, so the row's label is what tells a failure apart.
    for (const auto& c : cases)
        EXPECT_EQ(c.function(c.input), c.expected) << c.what;
}

TEST(Paths, JoinPath)
{
    // An empty folder adds no separator. Otherwise exactly one backslash stands between the parts,
    // and a trailing forward slash is replaced rather than kept: "/a/" and "b" give "/a\b".
    EXPECT_EQ(join_path(u"", u"b"), u"b");
    EXPECT_EQ(join_path(u"\\a\\", u"b"), u"\\a\\b");
    EXPECT_EQ(join_path(u"\\a", u"b"), u"\\a\\b");
    EXPECT_EQ(join_path(u"/a/", u"b"), u"/a\\b");
}

TEST(Paths, ExpandMacros)
{
    // The special-folder row below expects the value written here, so it is overwritten before the
    // cases run.
    setenv("TONARO_FOLDER_MY_DOCUMENTS", "/home/tester/Documents", 1);
    struct Case {
        const char* what;
        std::u16string input;
        std::u16string expected;
    };
    // Only a lower-case macro at the very start is replaced, and only once. The rest of the text
    // still has its slashes turned, so "%APP_PATH%/x" keeps its macro text but becomes
    // "%APP_PATH%\x".
    const Case cases[] = {
        { "macro at start, slashes after it turned", u"%app_path%/skins/default/default.skin",
            app_path() + u"\\skins\\default\\default.skin" },
        { "capital macro is not expanded", u"%APP_PATH%/x", u"%APP_PATH%\\x" },
        { "macro away from start stays", u"/x/%app_path%/y", u"\\x\\%app_path%\\y" },
        { "special folder", u"%my_documents%/ring.mp3", u"\\home\\tester\\Documents\\ring.mp3" },
        { "only one macro", u"%app_name%%app_name%", app_name() + u"%app_name%" },
        { "no macro: slashes only", u"a/b\\c", u"a\\b\\c" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(expand(c.input), c.expected) << c.what;
}

TEST(Paths, UnresolvableSpecialFolderExpandsToEmpty)
{
    // This is 1101 characters with the slash. The test expects a folder this long to count as
    // unresolvable, so the macro expands to nothing and only "\x" remains.
    std::string long_folder = "/" + std::string(1100, 'x');
    setenv("TONARO_FOLDER_STARTUP", long_folder.c_str(), 1);
    EXPECT_EQ(expand(u"%startup%/x"), u"\\x");
}

TEST(Paths, AppIdentityComesFromTheExecutable)
{
    // The expected name is that of the test executable itself, so this holds only when run from
    // that binary.
    EXPECT_EQ(app_name(), u"pelmo_system_tests");
    EXPECT_EQ(app_full_name(), app_path() + u"\\" + app_name());
    EXPECT_EQ(app_path().front(), u'\\');
}

TEST(Paths, PathsEqualAndStartsWith)
{
    // Comparison ignores letter case, slash direction and a trailing separator, and it expands
    // macros before comparing.
    EXPECT_TRUE(paths_equal(u"%app_path%/Skins/", app_path() + u"\\skins"));
    EXPECT_TRUE(paths_equal(u"\\A\\B", u"/a/b/"));
    EXPECT_FALSE(paths_equal(u"\\a\\b", u"\\a\\c"));
    // The prefix comes first. Case is ignored, a prefix longer than the path fails, and so does
    // one that differs by a letter.
    EXPECT_TRUE(path_starts_with(u"\\Music", u"\\music\\song.mp3"));
    EXPECT_FALSE(path_starts_with(u"\\Music\\long\\prefix", u"\\music"));
    EXPECT_FALSE(path_starts_with(u"\\Musik", u"\\music\\song.mp3"));
}

TEST(Paths, HostAndDevicePaths)
{
    EXPECT_EQ(host_path(u"\\tmp\\a b\\c.mp3"), "/tmp/a b/c.mp3");
    // Non-ASCII text leaves as UTF-8 bytes.
    EXPECT_EQ(host_path(u"/tmp/\u00e9t\u00e9.wav"), "/tmp/\xc3\xa9t\xc3\xa9.wav");
    EXPECT_EQ(device_path("/tmp/x"), u"\\tmp\\x");
}
