#include "app/browser/FolderTitle.h"

#include <gtest/gtest.h>

using namespace tonaro;

namespace {

// Every character is 7 pixels wide.
int seven_each(std::u16string_view text) { return static_cast<int>(text.size()) * 7; }

}

TEST(FolderTitle, TheRootShowsItsName)
{
    EXPECT_EQ(folder_title(u"\\", u"My device", 100, seven_each), u"My device");
    EXPECT_EQ(folder_title(u"", u"My device", 100, seven_each), u"My device");
}

TEST(FolderTitle, AFolderIsShownAsALinuxPathWithTheHomeFolderAsTilde)
{
    EXPECT_EQ(folder_title(u"\\usr\\share", u"root", 200, seven_each), u"/usr/share");
    EXPECT_EQ(folder_title(u"\\home\\me\\Music", u"root", 200, seven_each, u"\\home\\me"), u"~/Music");
    EXPECT_EQ(folder_title(u"\\home\\me", u"root", 200, seven_each, u"\\home\\me\\"), u"~");
    // Only a whole folder name is the home folder.
    EXPECT_EQ(folder_title(u"\\home\\meg", u"root", 200, seven_each, u"\\home\\me"), u"/home/meg");
}

TEST(FolderTitle, ALongFolderKeepsItsEndBehindThreeDots)
{
    const std::u16string folder = u"/home/me/Music/Albums/Some band/Live";
    for (int width : { 70, 71, 140, 141 }) {
        SCOPED_TRACE(width);
        const std::u16string title = folder_title(folder, u"root", width, seven_each);
        EXPECT_TRUE(title.starts_with(u"..."));
        EXPECT_LT(seven_each(title), width);
        // As much of the end as fits: one more character would not.
        EXPECT_TRUE(folder.ends_with(title.substr(3)));
        EXPECT_GE(seven_each(title) + 7, width);
    }
    // Exactly as wide as the label is too wide.
    const std::u16string fits = u"\\abcdefghi"; // 10 characters shown
    EXPECT_EQ(folder_title(fits, u"root", 71, seven_each), u"/abcdefghi");
    EXPECT_EQ(folder_title(fits, u"root", 70, seven_each), u"...defghi");
}

TEST(FolderTitle, NothingFitsGivesTheDotsAlone)
{
    EXPECT_EQ(folder_title(u"\\abc", u"root", 5, seven_each), u"...");
}

TEST(FolderTitle, ASurrogatePairIsNeverCut)
{
    const std::u16string folder = u"\\ab\U0001F3B5cdef";
    for (int width = 30; width < 80; ++width) {
        const std::u16string title = folder_title(folder, u"root", width, seven_each);
        const bool cut = title.starts_with(u"...");
        ASSERT_FALSE(cut && title.size() > 3 && title[3] >= 0xDC00 && title[3] <= 0xDFFF) << width;
    }
}

TEST(FolderTitle, HostCharactersShowAsAPersonReadsThem)
{
    // A folder "AC\DC" (U+F05C) and one whose name holds the byte 0xE9 (U+F0E9).
    EXPECT_EQ(folder_title(u"\\music\\AC\uF05CDC", u"root", 200, seven_each), u"/music/AC\\DC");
    EXPECT_EQ(folder_title(u"\\music\\caf\uF0E9", u"root", 200, seven_each), u"/music/caf\u00E9");
}
