/*
 * Checks the registry calls through their public functions: typed values written and read back,
 * case-insensitive key and value names, type mismatches, refused roots, and a file changed on disk
 * between calls. Each test creates a TestFolder first and edits registry.ini inside it, and the
 * calls that follow read that same file.
 */
#include "pelmo/system/Registry.h"
#include "support/TestFolder.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace pelmo;

TEST(Registry, TypedValuesRoundTrip)
{
    tonaro::testing::TestFolder folder;
    const std::u16string key = u"HKEY_CURRENT_USER\\ControlPanel\\Sounds\\RingTone0";
    // Nothing is stored yet, so the read gives an empty optional.
    EXPECT_FALSE(read_string(key, u"Sound"));
    // The value holds a percent sign and a newline, and both must survive the file's line-based
    // text format.
    ASSERT_TRUE(write_string(key, u"Sound", u"\\home\\me\\Rings\\100%\nring.mp3"));
    EXPECT_EQ(read_string(key, u"Sound"), u"\\home\\me\\Rings\\100%\nring.mp3");
    // Key and value names compare without regard to case.
    EXPECT_EQ(read_string(u"HKEY_CURRENT_USER\\controlpanel\\sounds\\ringtone0", u"SOUND"),
        u"\\home\\me\\Rings\\100%\nring.mp3");

    ASSERT_TRUE(write_dword(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Log", 7));
    EXPECT_EQ(read_dword(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Log"), 7u);
    // Both values live side by side in the file.
    EXPECT_EQ(read_string(key, u"Sound").has_value(), true);
}

TEST(Registry, WrongTypeAndBadRootsFail)
{
    tonaro::testing::TestFolder folder;
    // A value stored as a string cannot be read as a dword, and a dword cannot be read as a
    // string.
    ASSERT_TRUE(write_string(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Log", u"1"));
    EXPECT_FALSE(read_dword(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Log"));
    ASSERT_TRUE(write_dword(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Flicker", 1));
    EXPECT_FALSE(read_string(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Flicker"));

    // Unknown roots, a lower-case root and the short form are all refused, even though the rest of
    // a key ignores case.
    EXPECT_FALSE(write_string(u"HKEY_CURRENT_CONFIG\\x", u"v", u"t"));
    EXPECT_FALSE(write_string(u"hkey_current_user\\x", u"v", u"t"));
    EXPECT_FALSE(read_dword(u"HKCU\\Software\\ZEMA", u"Log"));
}

TEST(Registry, RootKeyItselfAndHandEditedFile)
{
    tonaro::testing::TestFolder folder;
    ASSERT_TRUE(write_dword(u"HKEY_CURRENT_USER", u"Top", 3));
    EXPECT_EQ(read_dword(u"HKEY_CURRENT_USER", u"Top"), 3u);

    // A person (or a test) may edit the file while the program runs.
    std::ofstream(folder / "registry.ini") << "[HKEY_LOCAL_MACHINE\\System\\State\\Phone]\n"
                                              "Active Call Count=dword:12\n"
                                              "garbage line\n"
                                              "Broken=dword:notanumber\n";
    // A count of 12 counts as an active call. The garbage line and the unparsable value are
    // skipped without spoiling the read.
    EXPECT_TRUE(is_phone_call_active());
    EXPECT_FALSE(read_dword(u"HKEY_LOCAL_MACHINE\\System\\State\\Phone", u"Broken"));
    // Rewriting the file changes the answer at once: the next call sees the new contents.
    std::ofstream(folder / "registry.ini") << "[HKEY_LOCAL_MACHINE\\System\\State\\Phone]\n"
                                              "Active Call Count=dword:0\n";
    EXPECT_FALSE(is_phone_call_active());
}
