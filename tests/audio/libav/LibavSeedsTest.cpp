// The libav fuzz target's seeds, replayed through the same checks the
// fuzzer makes (a broken promise aborts): each seed is a small file of one
// covered format that must open, read, seek and pump as promised.

#include "audio/readers/FileReaderLibav.h"
#include "audio/support/AudioTestSupport.h"
#include "fuzz/common/ReaderFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tonaro::test {
namespace {

TEST(LibavFuzzSeeds, EachOpensAndKeepsTheReadersPromises)
{
    const std::filesystem::path seeds = source_path("fuzz/libav_reader/seeds");
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        SCOPED_TRACE(entry.path().string());
        const std::vector<uint8_t> bytes = read_bytes(entry.path().string());
        ASSERT_FALSE(bytes.empty());
        FileReaderLibav reader(u16(entry.path().string()));
        EXPECT_TRUE(reader.is_open()) << FileReaderLibav::refusal_text(reader.refusal());
        EXPECT_GT(reader.size(), 0);
        fuzz::check_reader<FileReaderLibav>("libav-seed", bytes.data(), bytes.size());
        // Cut in half, and with its middle overwritten: still within the promises.
        fuzz::check_reader<FileReaderLibav>("libav-seed", bytes.data(), bytes.size() / 2);
        std::vector<uint8_t> damaged = bytes;
        for (size_t i = damaged.size() / 3; i < damaged.size() * 2 / 3; i += 7)
            damaged[i] ^= 0x5A;
        fuzz::check_reader<FileReaderLibav>("libav-seed", damaged.data(), damaged.size());
        ++replayed;
    }
    EXPECT_GE(replayed, 8);
}

}
}
