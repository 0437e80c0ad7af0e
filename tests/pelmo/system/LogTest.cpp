/*
 * Checks the log, switched by the registry value Log, in a temporary folder: how values look in
 * the file, that switching it off and on starts a fresh file, that nothing is written while off,
 * that lines from several threads stay whole, and that the log's folder and file resist links and
 * open permissions. Each test reads the file back through read_log_file.
 */
#include "pelmo/system/Log.h"
#include "LogReader.h"
#include "pelmo/system/Registry.h"
#include "support/TestFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace pelmo;
using tonaro::testing::read_log_file;

namespace {
const std::u16string zema = u"HKEY_CURRENT_USER\\Software\\ZEMA";
}

TEST(Log, SwitchedOffAndOnStartsANewFile)
{
    tonaro::testing::TestFolder folder;
    write_dword(zema, u"Log", 1);
    // The double 1.5 is written as 1.500000 and true as the word; on the next line the narrow byte
    // \xe9 comes back as U+00E9.
    log() << u"first " << 42 << u" " << -7L << u" " << 1.5 << u" " << true << u"\n";
    log() << "narrow caf\xe9\n";
    auto before = read_log_file();
    EXPECT_TRUE(before.has_byte_order_mark);
    ASSERT_EQ(before.lines.size(), 2u);
    EXPECT_EQ(before.lines[0], u"first 42 -7 1.500000 true");
    EXPECT_EQ(before.lines[1], u"narrow caf\u00e9");

    write_dword(zema, u"Log", 0);
    log() << u"dropped\n";
    write_dword(zema, u"Log", 1);
    log() << u"after\n";
    auto after = read_log_file();
    EXPECT_TRUE(after.has_byte_order_mark);
    // Only "after" remains: the line written while off is dropped, and switching on again began a
    // new file with its own byte order mark.
    ASSERT_EQ(after.lines.size(), 1u);
    EXPECT_EQ(after.lines[0], u"after");
}

TEST(Log, OffWritesNoFile)
{
    tonaro::testing::TestFolder folder;
    log() << u"nothing\n";
    EXPECT_FALSE(std::filesystem::exists(log_file_path()));
}

TEST(Log, LinesFromManyThreadsStayWhole)
{
    tonaro::testing::TestFolder folder;
    write_dword(zema, u"Log", 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                log() << u"thread " << t << u" line " << i << u" end\n";
        });
    }
    for (auto& thread : threads)
        thread.join();
    auto lines = read_log_file().lines;
    // 4 threads of 200 lines give 800; a line split by another thread's output would fail the
    // start and end check.
    ASSERT_EQ(lines.size(), 800u);
    for (const auto& line : lines) {
        ASSERT_TRUE(line.starts_with(u"thread ") && line.ends_with(u" end"));
    }
}

TEST(Log, LivesInAPrivateFolderAndIgnoresPlantedLinks)
{
    tonaro::testing::TestFolder folder;
    struct stat info;
    ASSERT_EQ(stat(private_folder().c_str(), &info), 0);
    // Only the owner may read, write or enter the private folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Someone plants a link where the log goes: the log must not follow it.
    std::string victim = folder / "victim.txt";
    std::ofstream(victim) << "precious";
    ASSERT_EQ(symlink(victim.c_str(), log_file_path().c_str()), 0);
    write_dword(zema, u"Log", 1);
    log() << u"line\n";
    std::ifstream in(victim);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "precious");
}

TEST(Log, RefusesAFolderOthersCanWrite)
{
    tonaro::testing::TestFolder folder;
    std::string runtime = folder / "open";
    std::filesystem::create_directories(runtime + "/tonaro");
    chmod((runtime + "/tonaro").c_str(), 0777);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // A tonaro folder under XDG_RUNTIME_DIR that anyone can write is refused: private_folder
    // returns an empty path and nothing is written there.
    EXPECT_EQ(private_folder(), "");
    write_dword(zema, u"Log", 1);
    log() << u"goes nowhere\n";
    EXPECT_FALSE(std::filesystem::exists(runtime + "/tonaro/pelmo_system_tests.txt"));
}
