/*
 * Tests Chunk, a view of an offset and a length onto a byte block that chunks can share, carrying
 * either a PCM format or a count of coded bytes. The cases cover how frames are counted from the
 * format, and how slice offsets a view and clamps it to its parent. They also check how copies and
 * release share and free the block, and that writable copies a shared block before the first write
 * so other views keep their bytes.
 */
#include "audio/Chunk.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tonaro {
namespace {

Chunk bytes_0_to(uint32_t n)
{
    // Byte i holds i, so a byte read back tells its offset in the original block; n above 256
    // would make the values wrap.
    Chunk chunk = Chunk::sized(n);
    for (uint32_t i = 0; i < n; ++i)
        chunk.writable()[i] = static_cast<uint8_t>(i);
    return chunk;
}

TEST(Chunk, FramesAreWholeFramesOfTheView)
{
    // Frames are the length divided by channels times bytes per sample, rounded down. For example,
    // 10 bytes of 16-bit stereo give 10/4 = 2, 7 bytes of 8-bit stereo give 7/2 = 3, and 4-bit
    // stereo takes one byte per sample, so 8/2 = 4.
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
    // copy_of made a block of its own, so changing source[0] does not reach the chunk and the
    // chunk is its block's only holder.
    EXPECT_FALSE(chunk.is_shared());
}

TEST(Chunk, SliceSharesTheBlockAndOffsetsTheView)
{
    Chunk whole = bytes_0_to(100);
    whole.set_format(2, 16, 22050);
    Chunk part = Chunk::slice(whole, 10, 20);
    // The slice holds the same block, so the parent now reports it shared.
    EXPECT_TRUE(whole.is_shared());
    EXPECT_EQ(part.data(), whole.data() + 10);
    EXPECT_EQ(part.length(), 20u);
    EXPECT_EQ(part.rate, 22050);
    // A slice of a slice starts further still.
    Chunk inner = Chunk::slice(part, 5, 5);
    // part starts at byte 10 of whole and inner 5 bytes further on, so its first byte holds 15.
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
        // release drops b's hold and empties b, while a keeps the block.
        b.release();
        EXPECT_TRUE(b.empty());
    }
    // With b released and out of scope, a is the block's only holder and its bytes are intact.
    EXPECT_FALSE(a.is_shared());
    EXPECT_EQ(a.data()[7], 7);
}

TEST(Chunk, SelfAssignmentKeepsTheBlock)
{
    Chunk a = bytes_0_to(8);
    Chunk& same = a;
    // Assigning a chunk to itself must not give up the block's only hold before taking it again;
    // the length, the bytes and the unshared state all show the block survived.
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
    // b shares a's block, so writable first copies b's 8-byte view into a new block and keeps b's
    // format.
    uint8_t* bytes = b.writable();
    bytes[0] = 200;
    EXPECT_EQ(a.data()[4], 4) << "the other chunk's bytes must not change";
    EXPECT_EQ(b.data()[0], 200);
    EXPECT_EQ(b.data()[1], 5);
    EXPECT_EQ(b.length(), 8u);
    EXPECT_EQ(b.rate, 8000);
    // After the copy, a and b each hold a block of their own.
    EXPECT_FALSE(a.is_shared());
    EXPECT_FALSE(b.is_shared());
}

TEST(Chunk, WritableOnAnUnsharedBlockWritesInPlace)
{
    Chunk a = bytes_0_to(16);
    const uint8_t* before = a.data();
    // With a single holder no copy is made, so the same pointer comes back.
    EXPECT_EQ(a.writable(), before);
}

// Coded bytes never reach past the view, however they are set or cut: a
// writer of coded data can take the count as it is.
TEST(Chunk, CodedBytesStayInsideTheView)
{
    Chunk frame = bytes_0_to(100);
    // The coded count marks how much of the view is frame data; setting it clears any PCM format.
    frame.set_coded_bytes(60); // a 60-byte frame and 40 bytes of look-ahead
    EXPECT_EQ(frame.coded_bytes(), 60u);
    EXPECT_EQ(frame.channels, 0) << "coded data carries no PCM format";

    struct Case {
        const char* name;
        uint32_t offset, length, coded;
    } cases[] = {
        { "whole", 0, 100, 60 },
        { "the frame's head", 0, 30, 30 },
        { "from inside the frame", 20, 80, 40 },
        { "the look-ahead only", 70, 30, 0 },
        { "past the view", 200, 10, 0 },
    };
    // A slice keeps the part of the first 60 bytes that it covers. For example, offset 20 and
    // length 80 keep 60 - 20 = 40, and offset 70 lies wholly in the look-ahead, so it keeps 0.
    for (const Case& c : cases) {
        Chunk part = Chunk::slice(frame, c.offset, c.length);
        EXPECT_EQ(part.coded_bytes(), c.coded) << c.name;
        EXPECT_LE(part.coded_bytes(), part.length()) << c.name;
    }

    Chunk copy = frame;
    EXPECT_EQ(copy.coded_bytes(), 60u);
    Chunk assigned;
    assigned = copy;
    EXPECT_EQ(assigned.coded_bytes(), 60u);
    Chunk moved = std::move(copy);
    EXPECT_EQ(moved.coded_bytes(), 60u);
    // A moved-from chunk holds nothing, so its coded count reads 0.
    EXPECT_EQ(copy.coded_bytes(), 0u); // NOLINT(bugprone-use-after-move): the moved-from state is tested

    frame.set_coded_bytes(5000);
    // The count is clamped when it is set, so 5000 becomes the view's 100 bytes.
    EXPECT_EQ(frame.coded_bytes(), 100u) << "clamped to the view";
    frame.release();
    EXPECT_EQ(frame.coded_bytes(), 0u);
    EXPECT_EQ(Chunk().coded_bytes(), 0u);
}

}
}
