#include "audio/Chunk.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tonaro {
namespace {

Chunk bytes_0_to(uint32_t n)
{
    Chunk chunk = Chunk::sized(n);
    for (uint32_t i = 0; i < n; ++i)
        chunk.writable()[i] = static_cast<uint8_t>(i);
    return chunk;
}

TEST(Chunk, FramesAreWholeFramesOfTheView)
{
    struct Case {
        const char* name;
        uint32_t length;
        int channels, bits;
        int32_t frames;
    } cases[] = {
        { "16-bit stereo, 10 bytes", 10, 2, 16, 2 },
        { "16-bit mono, 10 bytes", 10, 1, 16, 5 },
        { "8-bit stereo, 7 bytes", 7, 2, 8, 3 },
        { "24-bit mono, 9 bytes", 9, 1, 24, 3 },
        { "4-bit stereo counts a byte per sample", 8, 2, 4, 4 },
        { "no format", 10, 0, 0, 0 },
        { "empty", 0, 2, 16, 0 },
    };
    for (const Case& c : cases) {
        Chunk chunk = Chunk::sized(c.length);
        chunk.set_format(c.channels, c.bits, 44100);
        EXPECT_EQ(chunk.frames(), c.frames) << c.name;
    }
}

TEST(Chunk, EmptyChunkHasNoBytesAndNoFormat)
{
    Chunk chunk;
    EXPECT_TRUE(chunk.empty());
    EXPECT_EQ(chunk.length(), 0u);
    EXPECT_EQ(chunk.channels, 0);
    EXPECT_EQ(chunk.bits, 0);
    EXPECT_EQ(chunk.rate, 0);
    EXPECT_EQ(chunk.frames(), 0);
}

TEST(Chunk, CopyOfHoldsItsOwnBytes)
{
    uint8_t source[4] = { 1, 2, 3, 4 };
    Chunk chunk = Chunk::copy_of(source, 4);
    source[0] = 99;
    ASSERT_EQ(chunk.length(), 4u);
    EXPECT_EQ(chunk.data()[0], 1);
    EXPECT_FALSE(chunk.is_shared());
}

TEST(Chunk, SliceSharesTheBlockAndOffsetsTheView)
{
    Chunk whole = bytes_0_to(100);
    whole.set_format(2, 16, 22050);
    Chunk part = Chunk::slice(whole, 10, 20);
    EXPECT_TRUE(whole.is_shared());
    EXPECT_EQ(part.data(), whole.data() + 10);
    EXPECT_EQ(part.length(), 20u);
    EXPECT_EQ(part.rate, 22050);
    // A slice of a slice starts further still.
    Chunk inner = Chunk::slice(part, 5, 5);
    EXPECT_EQ(inner.data()[0], 15);
    // Views never reach past their parent.
    EXPECT_EQ(Chunk::slice(part, 15, 100).length(), 5u);
    EXPECT_EQ(Chunk::slice(part, 30, 1).length(), 0u);
}

TEST(Chunk, LastReleaseFreesTheBlockOthersKeepIt)
{
    Chunk a = bytes_0_to(8);
    {
        Chunk b = a;
        EXPECT_TRUE(a.is_shared());
        b.release();
        EXPECT_TRUE(b.empty());
    }
    EXPECT_FALSE(a.is_shared());
    EXPECT_EQ(a.data()[7], 7);
}

TEST(Chunk, SelfAssignmentKeepsTheBlock)
{
    Chunk a = bytes_0_to(8);
    Chunk& same = a;
    a = same;
    ASSERT_EQ(a.length(), 8u);
    EXPECT_EQ(a.data()[3], 3);
    EXPECT_FALSE(a.is_shared());
}

TEST(Chunk, WritableOnASharedBlockCopiesFirst)
{
    Chunk a = bytes_0_to(16);
    Chunk b = Chunk::slice(a, 4, 8);
    b.set_format(1, 16, 8000);
    uint8_t* bytes = b.writable();
    bytes[0] = 200;
    EXPECT_EQ(a.data()[4], 4) << "the other chunk's bytes must not change";
    EXPECT_EQ(b.data()[0], 200);
    EXPECT_EQ(b.data()[1], 5);
    EXPECT_EQ(b.length(), 8u);
    EXPECT_EQ(b.rate, 8000);
    EXPECT_FALSE(a.is_shared());
    EXPECT_FALSE(b.is_shared());
}

TEST(Chunk, WritableOnAnUnsharedBlockWritesInPlace)
{
    Chunk a = bytes_0_to(16);
    const uint8_t* before = a.data();
    EXPECT_EQ(a.writable(), before);
}

}
}
