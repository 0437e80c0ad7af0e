// The debug log and the registry shared by two real copies of a program:
// this test program started again as the second copy.

#include "ChildProcess.h"
#include "LogReader.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Registry.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>
#include <string>

using namespace pelmo;
using namespace tonaro::testing;

namespace {

const std::u16string zema = u"HKEY_CURRENT_USER\\Software\\ZEMA";
const std::u16string shared_key = u"HKEY_CURRENT_USER\\Software\\Tonaro\\Race";
// Each copy writes this many values under shared_key, so the registry test expects 2 × 40 = 80
// values to read back.
constexpr int values_per_copy = 40;

// Builds names such as "a0" to "a39" or "b7": the copy letter followed by the decimal index,
// widened one char at a time to UTF-16, which is exact for these ASCII characters.
std::u16string value_name(char copy, int i)
{
    std::string name = std::string(1, copy) + std::to_string(i);
    return std::u16string(name.begin(), name.end());
}

// Child role run as "second-logger": it writes two lines and flushes them before returning 0, so
// they are in the shared file before the parent's wait_child returns.
const ChildRole second_logger("second-logger", [] {
    log() << u"second copy 1\n";
    log() << u"second copy 2\n";
    flush_log();
    return 0;
});

const ChildRole second_writer("second-writer", [] {
    bool ok = true;
    for (int i = 0; i < values_per_copy; ++i)
        ok = write_dword(shared_key, value_name('b', i), uint32_t(i)) && ok;
    return ok ? 0 : 1;
});

}

TEST(TwoProcesses, ASecondCopyAppendsToTheRunningCopysLog)
{
    TestFolder folder;
    // A Log value of 1 switches logging on before the first line is written.
    write_dword(zema, u"Log", 1);
    log() << u"first copy 1\n";
    log() << u"first copy 2\n";
    // The child runs to completion between the parent's second and third lines, which is why its
    // two lines sit in the middle of the expected file.
    ASSERT_EQ(wait_child(start_child("second-logger")), 0);
    log() << u"first copy 3\n";
    flush_log();
    LogFile file = read_log_file();
    EXPECT_TRUE(file.has_byte_order_mark);
    EXPECT_EQ(file.lines,
        (std::vector<std::u16string> { u"first copy 1", u"first copy 2", u"second copy 1", u"second copy 2",
            u"first copy 3" }));
    // Switching the log off and on again in the running copy, with no other
    // copy logging, still starts an empty file.
    write_dword(zema, u"Log", 0);
    // Written while Log is 0, so this line must not appear in the file that is read after logging
    // is switched back on.
    log() << u"dropped\n";
    write_dword(zema, u"Log", 1);
    log() << u"fresh\n";
    file = read_log_file();
    EXPECT_TRUE(file.has_byte_order_mark);
    EXPECT_EQ(file.lines, (std::vector<std::u16string> { u"fresh" }));
    write_dword(zema, u"Log", 0);
    log() << u"closes the file\n";
}

TEST(TwoProcesses, RegistryWritesOfTwoCopiesAreAllKept)
{
    TestFolder folder;
    // The child is started before the parent's own loop, so both copies write under the same key
    // at the same time.
    pid_t child = start_child("second-writer");
    for (int i = 0; i < values_per_copy; ++i)
        EXPECT_TRUE(write_dword(shared_key, value_name('a', i), uint32_t(i)));
    ASSERT_EQ(wait_child(child), 0);
    int missing = 0;
    for (char copy : { 'a', 'b' }) {
        for (int i = 0; i < values_per_copy; ++i)
            missing += read_dword(shared_key, value_name(copy, i)) != uint32_t(i);
    }
    EXPECT_EQ(missing, 0) << "values lost by a read-modify-write of the other copy";
}
