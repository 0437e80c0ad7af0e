/*
 * Checks File's open modes, positions and closed-object behaviour, and FileInfo's view of files,
 * folders and missing paths, against real files in a temporary folder. Each test writes or reads
 * through host paths with standard streams and reaches the same files through device_path, so what
 * File does can be compared with what the host sees.
 */
#include "pelmo/system/File.h"
#include "pelmo/system/FileInfo.h"
#include "pelmo/system/Folders.h"
#include "pelmo/system/Paths.h"
#include "support/TestFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace pelmo;

namespace {

// Reads the whole host file in binary mode, so bytes written through File are compared exactly,
// with no newline translation.
std::string contents(const std::string& host)
{
    std::ifstream in(host, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::u16string device(const std::string& host) { return device_path(host); }

}

TEST(File, ModesTruncateAppendAndReadWrite)
{
    tonaro::testing::TestFolder folder;
    std::string host = folder / "data.bin";

    {
        File file(device(host), File::Write);
        ASSERT_TRUE(file.is_open());
        EXPECT_EQ(file.write("hello world", 11), 11u);
    }
    {
        File file(device(host), File::Write); // truncates
        EXPECT_EQ(file.write("abc", 3), 3u);
    }
    EXPECT_EQ(contents(host), "abc");
    {
        File file(device(host), File::Append);
        ASSERT_TRUE(file.is_open());
        // Append opens with the position already at the end: 3 after "abc".
        EXPECT_EQ(file.tell(), 3u);
        file.write("def", 3);
    }
    EXPECT_EQ(contents(host), "abcdef");
    {
        File file(device(host), File::ReadWrite); // keeps contents
        ASSERT_TRUE(file.is_open());
        EXPECT_EQ(file.size(), 6u);
        ASSERT_TRUE(file.seek(2));
        file.write("XY", 2);
        ASSERT_TRUE(file.seek(0));
        char buffer[8] = {};
        // The buffer holds 8 bytes but the file only 6, so read returns the count actually read,
        // 6.
        EXPECT_EQ(file.read(buffer, sizeof buffer), 6u);
        EXPECT_EQ(std::string(buffer, 6), "abXYef");
    }
    File missing(device(folder / "missing.bin"), File::Read);
    EXPECT_FALSE(missing.is_open());
}

TEST(File, SkipStopsAtTheEndAndClosedFilesDoNothing)
{
    tonaro::testing::TestFolder folder;
    std::string host = folder / "ten.bin";
    std::ofstream(host) << "0123456789";
    File file(device(host), File::Read);
    EXPECT_EQ(file.skip(4), 4u);
    EXPECT_EQ(file.tell(), 4u);
    // Only 6 of the ten bytes remain after position 4, so skipping 100 stops at the end and
    // reports 6; a further skip reports 0.
    EXPECT_EQ(file.skip(100), 6u);
    EXPECT_EQ(file.skip(1), 0u);
    char c;
    EXPECT_EQ(file.read(&c, 1), 0u);

    // A default-constructed File is not open, and each call on it returns 0 or false.
    File closed;
    EXPECT_EQ(closed.read(&c, 1), 0u);
    EXPECT_EQ(closed.write(&c, 1), 0u);
    EXPECT_EQ(closed.size(), 0u);
    EXPECT_EQ(closed.tell(), 0u);
    EXPECT_FALSE(closed.seek(0));
    EXPECT_EQ(closed.skip(3), 0u);
}

TEST(File, FolderIsNotAFile)
{
    tonaro::testing::TestFolder folder;
    File file(device(folder.path().string()), File::Read);
    EXPECT_FALSE(file.is_open());
}

TEST(FileInfo, DescribesEntries)
{
    tonaro::testing::TestFolder folder;
    std::ofstream(folder / "a.mp3") << "12345";
    FileInfo info(device(folder / "a.mp3"));
    EXPECT_TRUE(info.exists());
    EXPECT_FALSE(info.is_directory());
    EXPECT_EQ(info.size, 5u);
    EXPECT_GE(info.last_written.year, 2020);

    FileInfo dir(device(folder.path().string()) + u"\\");
    EXPECT_TRUE(dir.is_directory());

    FileInfo missing(device(folder / "nothing"));
    EXPECT_FALSE(missing.exists());
    // A missing entry reports every attribute bit set and a nonzero error code.
    EXPECT_EQ(missing.attributes, UINT32_MAX);
    EXPECT_NE(missing.error, 0);

    EXPECT_TRUE(delete_file(device(folder / "a.mp3")));
    EXPECT_FALSE(FileInfo(device(folder / "a.mp3")).exists());
    // Deleting a file that is already gone reports false.
    EXPECT_FALSE(delete_file(device(folder / "a.mp3")));
}
