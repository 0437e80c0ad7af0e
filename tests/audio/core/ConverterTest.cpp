/*
 * Tests the Converter base class through FakeConverter, whose convert turns one input chunk into a
 * block of PCM, fed by ScriptedSource, which hands out its chunks in order. In pull mode, read
 * asks upstream for input_units(n) units, converts what comes back, and hands the block out as
 * slices of at most n frames over later reads before asking again. Empty conversions are skipped
 * within one read, and an empty read means upstream ran dry. In push mode each chunk is converted
 * and passed on at once. The last test relinks while another thread reads.
 */
#include "audio/Converter.h"
#include "tests/audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>

namespace tonaro {
namespace {

// Upstream that hands out scripted chunks and records what it was asked.
class ScriptedSource : public DataSource {
public:
    Chunk read(int32_t n) override
    {
        // Every request is recorded, including those that come back empty.
        asked.push_back(n);
        if (script.empty())
            return Chunk();
        Chunk next = script.front();
        script.pop_front();
        return next;
    }
    std::deque<Chunk> script;
    std::vector<int32_t> asked;
};

// Each input byte v becomes v frames of 16-bit stereo whose samples count
// up; an input whose first byte is 0 converts to nothing.
class FakeConverter : public Converter {
public:
    int converts { 0 };
    int32_t units_per_read { 3 };

protected:
    Chunk convert(const Chunk& input) override
    {
        ++converts;
        if (input.empty() || input.data()[0] == 0)
            return Chunk();
        // The first byte is the frame count; 16-bit stereo takes 4 bytes per frame, so a byte of
        // 10 makes a 40-byte block.
        const uint32_t frames = input.data()[0];
        Chunk out = Chunk::sized(frames * 4);
        auto* samples = reinterpret_cast<int16_t*>(out.writable());
        for (uint32_t i = 0; i < frames * 2; ++i)
            samples[i] = static_cast<int16_t>(next_sample++);
        out.set_format(2, 16, 32000);
        return out;
    }
    // Ignores n and returns units_per_read (3 by default), which is why ScriptedSource records a
    // request of 3.
    int32_t input_units(int32_t) override { return units_per_read; }

private:
    int next_sample { 0 };
};

Chunk input_of(uint8_t value)
{
    Chunk chunk = Chunk::copy_of(&value, 1);
    // FakeConverter reads only the first byte, never this format.
    chunk.set_format(2, 4, 32000);
    return chunk;
}

TEST(Converter, ReadWithoutUpstreamIsEmptyAtOnce)
{
    FakeConverter converter;
    EXPECT_TRUE(converter.read(100).empty());
    EXPECT_EQ(converter.converts, 0);
}

TEST(Converter, HandsOutAtMostNFramesAsSlicesOfOneBlock)
{
    ScriptedSource source;
    FakeConverter converter;
    connect(source, &converter);
    source.script = { input_of(10) };

    Chunk first = converter.read(3);
    Chunk second = converter.read(3);
    ASSERT_EQ(first.frames(), 3);
    ASSERT_EQ(second.frames(), 3);
    EXPECT_EQ(first.channels, 2);
    EXPECT_EQ(first.bits, 16);
    EXPECT_EQ(first.rate, 32000);
    // Slices of the one converted block, not copies.
    EXPECT_EQ(second.data(), first.data() + 12);
    EXPECT_EQ(converter.converts, 1);
    EXPECT_EQ(source.asked, std::vector<int32_t>({ 3 })) << "asks upstream for input_units(n)";
}

TEST(Converter, NeverMoreThanOneConvertedInputPerRead)
{
    ScriptedSource source;
    FakeConverter converter;
    connect(source, &converter);
    source.script = { input_of(4), input_of(6) };

    Chunk first = converter.read(3);
    EXPECT_EQ(first.frames(), 3);
    Chunk rest = converter.read(100);
    // Of the 4 converted frames, 3 went out before, so the remaining 1 is handed out even though
    // 100 were asked, and the next input is not converted yet.
    EXPECT_EQ(rest.frames(), 1) << "the rest of the pending block only";
    EXPECT_EQ(converter.converts, 1);
    Chunk next = converter.read(100);
    EXPECT_EQ(next.frames(), 6);
    EXPECT_EQ(converter.converts, 2);
    EXPECT_TRUE(converter.read(100).empty());
}

TEST(Converter, AnEmptyConversionIsSkippedWithinOneRead)
{
    ScriptedSource source;
    FakeConverter converter;
    connect(source, &converter);
    source.script = { input_of(0), input_of(0), input_of(5) };

    Chunk pcm = converter.read(100);
    EXPECT_EQ(pcm.frames(), 5);
    // The two inputs that start with 0 convert to nothing, so the same read goes on to the third
    // input and converts it.
    EXPECT_EQ(converter.converts, 3);
}

TEST(Converter, EmptyOnlyWhenUpstreamRunsDry)
{
    ScriptedSource source;
    FakeConverter converter;
    connect(source, &converter);
    source.script = { input_of(2), input_of(0) };

    EXPECT_EQ(converter.read(10).frames(), 2);
    // The input of 0 converts to nothing, then upstream returns an empty chunk, which ends the
    // read without another convert call.
    EXPECT_TRUE(converter.read(10).empty());
    EXPECT_EQ(converter.converts, 2);
}

TEST(Converter, KeepsSampleOrderAcrossSlices)
{
    ScriptedSource source;
    FakeConverter converter;
    connect(source, &converter);
    source.script = { input_of(7), input_of(0), input_of(9) };

    std::vector<int16_t> all = test::as_s16(test::drain(converter, 2));
    // 7 + 9 frames of 2 samples give 32 samples, numbered 0 to 31 in order across all the slices
    // of size 2.
    ASSERT_EQ(all.size(), 32u);
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i], static_cast<int16_t>(i));
}

TEST(Converter, PushModeConvertsAndPushesAtOnce)
{
    FakeConverter converter;
    test::CollectingSink sink;
    connect(converter, &sink);
    converter.on_data(input_of(4));
    ASSERT_EQ(sink.chunks.size(), 1u);
    EXPECT_EQ(sink.chunks[0].frames(), 4);
    // Nothing was kept back for a later read.
    EXPECT_TRUE(converter.read(10).empty());
}

TEST(Converter, ChainsThroughPushFromItsUpstream)
{
    ScriptedSource source;
    FakeConverter converter;
    test::CollectingSink sink;
    connect(source, &converter);
    connect(converter, &sink);
    push(source, input_of(3));
    push(source, input_of(0));
    push(source, input_of(2));
    // 3 + 2 frames of 4 bytes make 20 bytes; the samples run 0 to 9, so the last one is 9.
    ASSERT_EQ(sink.bytes.size(), 20u);
    EXPECT_EQ(test::as_s16(sink.bytes).back(), 9);
}

// Upstream that never runs dry; every chunk names the source it came from.
class EndlessSource : public DataSource {
public:
    explicit EndlessSource(uint8_t frames)
        : m_frames(frames)
    {
    }
    Chunk read(int32_t) override { return input_of(m_frames); }

private:
    uint8_t m_frames;
};

TEST(Converter, RelinkingIsSafeWhileAWorkerReads)
{
    EndlessSource a(3);
    EndlessSource b(5);
    FakeConverter converter;
    connect(a, &converter);
    std::atomic<bool> stop { false };
    std::atomic<int> bad { 0 };
    std::thread worker([&] {
        while (!stop) {
            // Reads run under the converter's lock, so each sees one whole
            // link: frames come from a (3), from b (5), or nothing (none).
            Chunk chunk = converter.read(100);
            if (chunk.empty())
                continue;
            if (chunk.frames() != 3 && chunk.frames() != 5)
                ++bad;
        }
    });
    // Cycles through linking b, unlinking b and linking a again while the worker keeps reading.
    for (int i = 0; i < 3000; ++i) {
        switch (i % 3) {
        case 0:
            connect(b, &converter);
            break;
        case 1:
            connect(b, nullptr);
            break;
        default:
            connect(a, &converter);
            break;
        }
    }
    stop = true;
    worker.join();
    // A frame count other than 3 or 5 would mean a read mixed the two links.
    EXPECT_EQ(bad, 0);
}

}
}
