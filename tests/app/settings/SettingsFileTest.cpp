/*
 * Tests SettingsFile, which keeps "key value" lines in a UTF-16LE file that starts with a
 * byte-order mark. Values set are written when the object goes out of scope, so each writer sits
 * in its own block before the file is read back. write can also be called directly and reports
 * whether it succeeded. get returns the given default for a key that is absent or empty.
 */
#include "app/settings/SettingsFile.h"

#include "support/TestFolder.h"
#include "tests/support/Utf16Bytes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>

#include "pelmo/system/Paths.h"

using tonaro::SettingsFile;
using tonaro::testing::utf16le;

namespace {

// Reads the whole file as raw bytes, so the mark and the UTF-16 zero bytes are compared as they
// are. A missing file gives an empty string.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// UTF-16LE bytes with the byte-order mark, written out by hand.
std::u16string device(const std::string& host) { return pelmo::device_path(host); }

}

TEST(SettingsFile, WritesUtf16LinesInTheOrderSetWithTheByteOrderMark)
{
    tonaro::testing::TestFolder folder;
    const std::string path = folder / "Settings.ini";
    {
        SettingsFile settings(device(path));
        settings.set(u"Language", u"English");
        settings.set(u"CurrentFolder", u"\\home\\me\\My Music");
        // Lines keep the order the keys were set in, and Ä is written as its single UTF-16 code
        // unit.
        settings.set(u"SelectedPath", u"\\home\\me\\My Music\\Ä song.mp3");
    }
    EXPECT_EQ(read_file(path),
        utf16le(u"Language English\nCurrentFolder \\home\\me\\My Music\nSelectedPath \\home\\me\\My Music\\Ä "
                u"song.mp3\n"));
    // The exact first bytes: FF FE, then 'L' 0.
    EXPECT_EQ(read_file(path).substr(0, 4), std::string("\xFF\xFEL\0", 4));
}

TEST(SettingsFile, EmptyBlankAndLineBreakingValuesAreNotWritten)
{
    tonaro::testing::TestFolder folder;
    const std::string path = folder / "Settings.ini";
    {
        SettingsFile settings(device(path));
        settings.set(u"Language", u"English");
        // A single space counts as blank. It is dropped, as are the later empty SelectedPath and
        // the one holding a line break, so only Language reaches the file.
        settings.set(u"CurrentFolder", u" ");
        settings.set(u"SelectedPath", u"");
        // A file name with a line break must not be able to add a line of
        // its own (here: another language file).
        settings.set(u"SelectedPath", u"\\x\nLanguage \\tmp\\evil");
    }
    EXPECT_EQ(read_file(path), utf16le(u"Language English\n"));
}

TEST(SettingsFile, NothingSetLeavesTheFileAlone)
{
    tonaro::testing::TestFolder folder;
    const std::string path = folder / "Settings.ini";
    {
        SettingsFile settings(device(path));
        settings.set(u"Language", u"");
    }
    // With nothing to write, no file is created, and a file that is only read from keeps its
    // bytes.
    EXPECT_FALSE(std::filesystem::exists(path));
    std::ofstream(path, std::ios::binary) << "old";
    {
        SettingsFile settings(device(path));
        EXPECT_EQ(settings.get(u"Language", u"English"), u"English");
    }
    EXPECT_EQ(read_file(path), "old");
}

TEST(SettingsFile, ReadsBackWhatItWroteAndFallsBackForMissingOrEmptyKeys)
{
    tonaro::testing::TestFolder folder;
    const std::string path = folder / "Settings.ini";
    {
        SettingsFile settings(device(path));
        settings.set(u"Language", u"Deutsch");
        // The value keeps its inner double blank and its trailing blank.
        settings.set(u"CurrentFolder", u"\\a folder\\with  blanks ");
    }
    SettingsFile settings(device(path));
    EXPECT_EQ(settings.get(u"Language", u"English"), u"Deutsch");
    EXPECT_EQ(settings.get(u"CurrentFolder", u""), u"\\a folder\\with  blanks ");
    EXPECT_EQ(settings.get(u"SelectedPath", u""), u"");
    EXPECT_EQ(settings.get(u"SelectedPath", u"none"), u"none");
}

TEST(SettingsFile, AKeyWithNothingAfterItGivesTheDefault)
{
    tonaro::testing::TestFolder folder;
    const std::string path = folder / "Settings.ini";
    // A key followed by one space and no line break reads like an empty value.
    std::ofstream(path, std::ios::binary) << utf16le(u"Language ");
    SettingsFile settings(device(path));
    EXPECT_EQ(settings.get(u"Language", u"English"), u"English");
}

TEST(SettingsFile, AMissingFileGivesEveryDefault)
{
    tonaro::testing::TestFolder folder;
    SettingsFile settings(device(folder / "none.ini"));
    EXPECT_EQ(settings.get(u"Language", u"English"), u"English");
    EXPECT_EQ(settings.get(u"CurrentFolder", u""), u"");
}

TEST(SettingsFile, SavingTwiceRewritesTheWholeFile)
{
    tonaro::testing::TestFolder folder;
    const std::string path = folder / "Settings.ini";
    // Each pass opens the path anew, and the second one replaces the file rather than adding to
    // it.
    for (const char16_t* language : { u"Deutsch", u"English" }) {
        SettingsFile settings(device(path));
        settings.set(u"Language", language);
        settings.set(u"CurrentFolder", u"\\music");
    }
    EXPECT_EQ(read_file(path), utf16le(u"Language English\nCurrentFolder \\music\n"));
}

TEST(SettingsFile, AWriteThatCannotCompleteKeepsTheOldFileWhole)
{
    tonaro::testing::TestFolder folder;
    const std::string path = folder / "Settings.ini";
    const std::string old_bytes = utf16le(u"Language Deutsch\n");
    std::ofstream(path, std::ios::binary) << old_bytes;

    // A file size limit stands for a full disk: writes stop after 16 bytes.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit limited = previous;
    // "Language English" and a line break alone take 34 bytes, plus 2 for the mark, so 36 bytes
    // cannot fit under 16.
    limited.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool written = true;
    {
        SettingsFile settings(device(path));
        settings.set(u"Language", u"English");
        settings.set(u"CurrentFolder", u"\\a long folder name that does not fit");
        written = settings.write();
    }
    // The limit is restored only after the block closes, so the write at scope end runs under it
    // too.
    setrlimit(RLIMIT_FSIZE, &previous);

    EXPECT_FALSE(written);
    EXPECT_EQ(read_file(path), old_bytes);
    // No temporary file is left beside it.
    int files = 0;
    // Any name containing Settings.ini counts, so a leftover temporary named after it would push
    // the count above one.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        files += entry.path().filename().string().find("Settings.ini") != std::string::npos;
    EXPECT_EQ(files, 1);
}
