/*
 * Tests TransformFilter through PlusOne, which adds one to every byte. A pulled chunk and a pushed
 * chunk each pass through transform once. The copy-on-write of Chunk::writable keeps the caller's
 * bytes unchanged.
 */
#include "audio/TransformFilter.h"
#include "tests/audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

namespace tonaro {
namespace {

// Adds one to every byte; counts its calls; an empty chunk stays empty.
class PlusOne : public TransformFilter {
public:
    int calls { 0 };

protected:
    Chunk transform(const Chunk& input) override
    {
        ++calls;
        if (input.empty())
            return input;
        // out shares input's block, so writable copies it before the increment and input keeps its
        // bytes.
        Chunk out = input;
        uint8_t* bytes = out.writable();
        for (uint32_t i = 0; i < out.length(); ++i)
            ++bytes[i];
        return out;
    }
};

class BytesSource : public DataSource {
public:
    Chunk read(int32_t n) override
    {
        if (left <= 0)
            return Chunk();
        const int32_t count = std::min(n, left);
        left -= count;
        Chunk chunk = Chunk::sized(static_cast<uint32_t>(count));
        for (int32_t i = 0; i < count; ++i)
            chunk.writable()[i] = 10;
        return chunk;
    }
    // There are 5 bytes in all, so reads of 3 return 3, then 2, then empty.
    int32_t left { 5 };
};

TEST(TransformFilter, PullTransformsEachChunkAndPassesTheEmptyEnd)
{
    BytesSource source;
    PlusOne filter;
    connect(source, &filter);
    Chunk a = filter.read(3);
    ASSERT_EQ(a.length(), 3u);
    EXPECT_EQ(a.data()[0], 11);
    EXPECT_EQ(filter.read(3).length(), 2u);
    EXPECT_TRUE(filter.read(3).empty());
    // Three reads made three transform calls, the last one on the empty chunk that ends the data.
    EXPECT_EQ(filter.calls, 3) << "the empty end is transformed too";
}

TEST(TransformFilter, PushTransformsAndKeepsTheInputUnchanged)
{
    PlusOne filter;
    test::CollectingSink sink;
    connect(filter, &sink);
    uint8_t bytes[2] = { 1, 2 };
    Chunk input = Chunk::copy_of(bytes, 2);
    filter.on_data(input);
    ASSERT_EQ(sink.bytes, std::vector<uint8_t>({ 2, 3 }));
    EXPECT_EQ(input.data()[0], 1) << "copy on write protects the caller's chunk";
}

TEST(TransformFilter, ReadWithoutUpstreamIsEmpty)
{
    PlusOne filter;
    EXPECT_TRUE(filter.read(10).empty());
}

}
}
