#pragma once
// Checks every file reader must pass, shared by the readers' tests: what a
// reader does on a file it does not take, with seeks outside its stream,
// and on one large read.

#include "audio/readers/FileReader.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tonaro::test {

// A reader over a file it does not take: closed, at its end, empty, and
// staying at 0 whatever is sought.
inline void expect_refused(FileReader& reader)
{
    EXPECT_FALSE(reader.is_open());
    EXPECT_TRUE(reader.is_end());
    EXPECT_EQ(reader.size(), 0);
    EXPECT_TRUE(reader.read(100).empty());
    reader.seek(10);
    EXPECT_EQ(reader.position(), 0);
}

// Seeks outside the stream of the size land on its nearest end: past the
// end at the end with nothing to read, before the start at 0.
inline void expect_outside_seeks_land_on_the_ends(FileReader& reader, int32_t size)
{
    reader.seek(size + 100);
    EXPECT_EQ(reader.position(), size);
    EXPECT_TRUE(reader.is_end());
    EXPECT_TRUE(reader.read(100).empty());
    reader.seek(-5);
    EXPECT_EQ(reader.position(), 0);
}

// One read asking for far more than a reader hands out at once: some frames
// and at most 8192, counted in the position, as 16 bits at the channels and
// rate. Returns the chunk.
inline Chunk expect_one_large_read(FileReader& reader, int channels, int rate)
{
    Chunk chunk = reader.read(100000);
    EXPECT_GT(chunk.frames(), 0);
    EXPECT_LE(chunk.frames(), 8192);
    EXPECT_EQ(reader.position(), chunk.frames());
    EXPECT_EQ(chunk.channels, channels);
    EXPECT_EQ(chunk.bits, 16);
    EXPECT_EQ(chunk.rate, rate);
    return chunk;
}

}
