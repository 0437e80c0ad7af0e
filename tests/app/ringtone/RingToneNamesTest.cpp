/*
 * Tests the ring-tone naming helpers. These are the numbered proposals and how they are cut at the
 * path length limit, the check on typed names, and the folder and target path for each edition. A
 * final test writes the first ring tone's registry value. Tests either use a temporary TestFolder
 * or a fixed device folder that is never touched on disk.
 */
#include "app/ringtone/RingToneNames.h"
#include "app/ringtone/RingToneAssignment.h"

#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "pelmo/system/Paths.h"
#include "pelmo/system/Registry.h"

using namespace tonaro;

namespace {

std::u16string device(const std::filesystem::path& host) { return pelmo::device_path(host.string()); }

// Any content will do; only the file's existence counts for the numbering.
void touch(const std::filesystem::path& path) { std::ofstream(path) << "x"; }

}

// Numbers use three digits. Song_001 and Song_002 taken give 003, and removing 001 makes that gap
// the next proposal.
TEST(RingToneNames, TheFirstFreeNumberFollowsTheSourceName)
{
    tonaro::testing::TestFolder folder;
    const std::u16string f = device(folder.path());
    EXPECT_EQ(unique_ring_path(f, u"Song", u"mp3"), f + u"\\Song_001.mp3");
    touch(folder.path() / "Song_001.mp3");
    touch(folder.path() / "Song_002.mp3");
    EXPECT_EQ(unique_ring_path(f, u"Song", u"mp3"), f + u"\\Song_003.mp3");
    // A gap is used.
    std::filesystem::remove(folder.path() / "Song_001.mp3");
    EXPECT_EQ(unique_ring_path(f, u"Song", u"mp3"), f + u"\\Song_001.mp3");
}

// When all 999 numbers are taken, the last number is proposed again and not a four-digit one.
TEST(RingToneNames, WhenAllNumbersAreTakenTheLastIsProposed)
{
    tonaro::testing::TestFolder folder;
    char name[32];
    for (int i = 1; i <= 999; ++i) {
        std::snprintf(name, sizeof name, "S_%03d.mp3", i);
        touch(folder.path() / name);
    }
    const std::u16string f = device(folder.path());
    EXPECT_EQ(unique_ring_path(f, u"S", u"mp3"), f + u"\\S_999.mp3");
}

// The 300-character base is cut so the whole path is one below ring_path_limit. A "~" marks the
// cut just before the number, and the base name left still passes check_ring_name.
TEST(RingToneNames, AnOverlongSourceNameIsCutSoThatTheProposalPassesTheNameCheck)
{
    const std::u16string f = u"\\rings";
    const std::u16string base(300, u'b');
    const std::u16string proposed = unique_ring_path(f, base, u"mp3");
    EXPECT_EQ(proposed.size(), ring_path_limit - 1);
    EXPECT_TRUE(proposed.ends_with(u"b~_001.mp3"));
    EXPECT_EQ(check_ring_name(f, pelmo::base_name(proposed)), NameProblem::None);
}

// Around the limit: a numbered proposal one below the limit is offered as
// it is; one that would reach the limit or pass it is cut to one below.
// Every proposal passes the check the name dialog makes.
TEST(RingToneNames, AProposalAtTheLengthLimitIsCutAndOneBelowItIsNot)
{
    const std::u16string f = u"\\rings";
    // The suffix "_001.mp3" is 8 characters.
    const size_t numbered_suffix = std::u16string_view(u"_001.mp3").size();
    for (const size_t numbered : { ring_path_limit - 1, ring_path_limit, ring_path_limit + 1 }) {
        SCOPED_TRACE(numbered);
        // The base length is chosen so folder, separator, base and suffix together come to exactly
        // "numbered" characters. At ring_path_limit - 1 that gives no "~"; at the limit or one
        // above, the base is cut and ends in "~".
        const std::u16string base(numbered - f.size() - 1 - numbered_suffix, u'c');
        const std::u16string proposed = unique_ring_path(f, base, u"mp3");
        EXPECT_EQ(check_ring_name(f, pelmo::base_name(proposed)), NameProblem::None);
        EXPECT_EQ(proposed.size(), ring_path_limit - 1);
        EXPECT_EQ(proposed.ends_with(u"c~_001.mp3"), numbered >= ring_path_limit);
    }
}

// Each name of n characters gives a path of n + 11. So 243 characters make 254 and pass, and 244
// make 255 and are too long.
TEST(RingToneNames, TypedNamesAreCheckedForEmptinessLengthAndCharacters)
{
    const std::u16string f = u"\\rings"; // 6 characters; "\\" and ".mp3" add 5
    struct Case {
        const char* what;
        std::u16string name;
        NameProblem expected;
    } cases[] = {
        { "empty", u"", NameProblem::Empty },
        { "colon", u"a:b", NameProblem::BadCharacter },
        { "plus", u"a+b", NameProblem::BadCharacter },
        { "question mark", u"why?", NameProblem::BadCharacter },
        { "slash", u"a/b", NameProblem::BadCharacter },
        { "backslash", u"..\\up", NameProblem::BadCharacter },
        { "angle brackets", u"<b>", NameProblem::BadCharacter },
        { "star", u"*", NameProblem::BadCharacter },
        { "two dots", u"..", NameProblem::BadCharacter },
        { "one dot", u".", NameProblem::BadCharacter },
        { "a leading dot hides the file", u".hidden", NameProblem::BadCharacter },
        { "dots inside pass", u"a.b..c.", NameProblem::None },
        { "vertical bar passes", u"a|b", NameProblem::None },
        { "double quote passes", u"say \"hi\"", NameProblem::None },
        { "non-ASCII passes", u"Звонок ä", NameProblem::None },
        { "path of 254 characters", std::u16string(254 - 11, u'n'), NameProblem::None },
        { "path of 255 characters", std::u16string(255 - 11, u'n'), NameProblem::TooLong },
        { "too long wins over characters", std::u16string(300, u'?'), NameProblem::TooLong },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(check_ring_name(f, c.name), c.expected);
    }
    EXPECT_EQ(name_problem_key(NameProblem::Empty), u"Empty_name");
    EXPECT_EQ(name_problem_key(NameProblem::TooLong), u"Too_long_name");
    EXPECT_EQ(name_problem_key(NameProblem::BadCharacter), u"Bad_name");
}

// For the Pocket PC edition the folder is Rings inside the windows folder. ring_tone_target joins
// folder, name and ".mp3" with a backslash.
TEST(RingToneNames, PocketPcRingTonesGoToRingsInTheWindowsFolder)
{
    tonaro::testing::TestFolder folder;
    setenv("TONARO_EDITION", "pocketpc", 1);
    setenv("TONARO_FOLDER_WINDOWS", (folder / "win").c_str(), 1);
    EXPECT_EQ(ring_tone_folder(), device(folder.path() / "win" / "Rings"));
    EXPECT_EQ(ring_tone_target(u"\\r", u"x"), u"\\r\\x.mp3");
}

// For the Smartphone edition the folder is My Documents itself, with no subfolder.
TEST(RingToneNames, SmartphoneRingTonesGoToMyDocuments)
{
    tonaro::testing::TestFolder folder;
    setenv("TONARO_EDITION", "smartphone", 1);
    setenv("TONARO_FOLDER_MY_DOCUMENTS", (folder / "docs").c_str(), 1);
    EXPECT_EQ(ring_tone_folder(), device(folder.path() / "docs"));
}

// The memory backend keeps the theme's settings from being written to disk. The registry value
// gets the first path given, the MP3, not the Ogg rendition.
TEST(RingToneAssignment, WritesTheSoundValueOfTheFirstRingTone)
{
    tonaro::testing::TestFolder folder;
    // The theme's part stays in the test's folder and GIO's memory.
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    assign_ring_tone(u"\\home\\me\\Music\\Rings\\Song_001.mp3", u"\\home\\me\\Music\\Rings\\Song_001.ogg");
    auto value = pelmo::read_string(u"HKEY_CURRENT_USER\\ControlPanel\\Sounds\\RingTone0", u"Sound");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, u"\\home\\me\\Music\\Rings\\Song_001.mp3");
}
