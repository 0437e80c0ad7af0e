/*
 * Tests the link that connect makes between a DataSource and a DataSink. Both ends see each other,
 * pull goes upstream and push goes downstream. Connecting to nullptr or to another sink leaves the
 * former sink with no link, and destroying either end clears the other's pointer.
 */
#include "audio/DataNode.h"
#include "tests/audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace tonaro {
namespace {

// A source that hands out one byte per unit asked, tagged with a rate.
class CountingSource : public DataSource {
public:
    Chunk read(int32_t n) override
    {
        ++reads;
        // The chunk has n bytes, so a pulled length of n shows the request reached the source
        // unchanged.
        Chunk chunk = Chunk::sized(static_cast<uint32_t>(n));
        chunk.set_format(1, 8, 1000);
        return chunk;
    }
    int reads { 0 };
};

Chunk one_byte()
{
    uint8_t value = 7;
    return Chunk::copy_of(&value, 1);
}

TEST(Link, ConnectSetsBothEnds)
{
    CountingSource source;
    test::CollectingSink sink;
    connect(source, &sink);
    EXPECT_EQ(source.downstream(), &sink);
    EXPECT_EQ(sink.upstream(), &source);
    EXPECT_EQ(pull(sink, 5).length(), 5u);
    push(source, one_byte());
    EXPECT_EQ(sink.bytes.size(), 1u);
}

TEST(Link, ConnectingToNoneDetachesAndPushesAreDropped)
{
    CountingSource source;
    test::CollectingSink sink;
    connect(source, &sink);
    connect(source, nullptr);
    EXPECT_EQ(source.downstream(), nullptr);
    EXPECT_EQ(sink.upstream(), nullptr);
    push(source, one_byte());
    EXPECT_TRUE(sink.chunks.empty());
}

TEST(Link, RelinkingLeavesTheOldSinkWithoutUpstream)
{
    CountingSource source;
    test::CollectingSink a;
    test::CollectingSink b;
    connect(source, &a);
    connect(source, &b);
    EXPECT_EQ(a.upstream(), nullptr);
    EXPECT_EQ(b.upstream(), &source);

    Chunk from_a = pull(a, 4);
    // a no longer has an upstream, so the pull returns an empty chunk with no format, and reads
    // stays 0 because the source is never called.
    EXPECT_TRUE(from_a.empty());
    EXPECT_EQ(from_a.channels, 0);
    EXPECT_EQ(from_a.bits, 0);
    EXPECT_EQ(from_a.rate, 0);
    EXPECT_EQ(source.reads, 0);

    push(source, one_byte());
    EXPECT_TRUE(a.chunks.empty());
    EXPECT_EQ(b.chunks.size(), 1u);
}

TEST(Link, PullWithoutUpstreamIsEmpty)
{
    test::CollectingSink sink;
    EXPECT_TRUE(pull(sink, 100).empty());
}

TEST(Link, ADestroyedSinkIsNoLongerFed)
{
    CountingSource source;
    {
        test::CollectingSink sink;
        connect(source, &sink);
    }
    // The sink's destructor cleared the source's downstream, so the push after it finds no sink.
    EXPECT_EQ(source.downstream(), nullptr);
    push(source, one_byte()); // must not touch the dead sink
}

TEST(Link, ADestroyedSourceIsNoLongerPulled)
{
    test::CollectingSink sink;
    {
        CountingSource source;
        connect(source, &sink);
    }
    EXPECT_EQ(sink.upstream(), nullptr);
    EXPECT_TRUE(pull(sink, 3).empty());
}

}
}
