#include "audio/FadeFilter.h"
#include "tests/audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace tonaro {
namespace {

Chunk pcm16(int channels, int rate, int32_t frames, int16_t value)
{
    Chunk chunk = Chunk::sized(static_cast<uint32_t>(frames * channels * 2));
    auto* samples = reinterpret_cast<int16_t*>(chunk.writable());
    for (int32_t i = 0; i < frames * channels; ++i)
        samples[i] = value;
    chunk.set_format(channels, 16, rate);
    return chunk;
}

std::vector<int16_t> samples_of(const Chunk& chunk)
{
    return test::as_s16(std::vector<uint8_t>(chunk.data(), chunk.data() + chunk.length()));
}

// Pushes `total` frames of a constant 16-bit mono signal through the filter
// in uneven chunks and returns what came out.
std::vector<int16_t> run(FadeFilter& filter, int rate, int32_t total, int16_t value)
{
    test::CollectingSink sink;
    connect(filter, &sink);
    int32_t sent = 0;
    int32_t step = 1;
    while (sent < total) {
        const int32_t n = std::min(total - sent, step);
        filter.on_data(pcm16(1, rate, n, value));
        sent += n;
        step = step * 3 + 7; // uneven chunk sizes: the counter must carry over
        if (step > 20000)
            step = 4093;
    }
    connect(filter, nullptr);
    return test::as_s16(sink.bytes);
}

TEST(FadeFilter, FollowsTheGainTable)
{
    // Levels worked out by hand. Inside a window of s..e frames, frame l
    // gets (l - s) / (e - s) of the value fading in and (e - l) / (e - s)
    // fading out, truncated toward zero; before the window it is silent
    // (fading in) or at full level (fading out), from e on the reverse.
    struct Level {
        int32_t frame;
        int16_t level;
    };
    struct Case {
        const char* name;
        double start, end;
        bool fade_in;
        int rate;
        int16_t value;
        std::vector<Level> levels;
    } cases[] = {
        { "fade out 2..4 s at 44100", 2.0, 4.0, false, 44100, 10000,
            {
                { 0, 10000 },
                { 88200, 10000 }, // the window's first frame is still at full level
                { 88201, 9999 }, // 88199 / 88200: falling
                { 132300, 5000 }, // half way
                { 176300, 11 }, // 100 / 88200 of the level: 11.3
                { 176399, 0 }, // 1 / 88200: 0.11
                { 176400, 0 }, // silent from 4 s on
                { 179999, 0 },
                { 198449, 0 },
            } },
        { "fade in 0..2 s at 44100", 0.0, 2.0, true, 44100, 20000,
            {
                { 0, 0 }, // the first frame is silent
                { 1, 0 }, // 20000 / 88200: 0.23
                { 5, 1 }, // 100000 / 88200: 1.13
                { 44100, 10000 }, // half level after one second
                { 88199, 19999 }, // 88199 / 88200 of 20000: 19999.77
                { 88200, 20000 },
                { 110249, 20000 },
            } },
        { "fade in 0..2 s at 44100, negative", 0.0, 2.0, true, 44100, -12345,
            {
                { 0, 0 },
                { 1, 0 }, // -0.14
                { 8, -1 }, // -1.12: toward zero, not down
                { 44100, -6172 }, // -6172.5
                { 88199, -12344 }, // -12344.86
                { 88200, -12345 },
                { 110249, -12345 },
            } },
        { "fade in 0.5..1 s at 8000", 0.5, 1.0, true, 8000, 32767,
            {
                { 0, 0 },
                { 4000, 0 }, // the window's first frame is still silent
                { 4001, 8 }, // 32767 / 4000: 8.19
                { 6000, 16383 }, // 16383.5
                { 7999, 32758 }, // 3999 / 4000 of 32767: 32758.8
                { 8000, 32767 },
                { 11999, 32767 },
            } },
        { "fade out 0..0.25 s at 22050", 0.0, 0.25, false, 22050, -32768,
            {
                { 0, -32768 },
                { 1, -32762 }, // 5511 / 5512 of -32768: -32762.05
                { 2756, -16384 }, // half of the 5512 frames (5512.5 truncated)
                { 5511, -5 }, // -32768 / 5512: -5.94
                { 5512, 0 },
                { 16536, 0 },
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FadeFilter filter;
        filter.configure(c.start, c.end, c.fade_in);
        const int32_t total = static_cast<int32_t>(c.rate * c.end) + c.rate / 2;
        std::vector<int16_t> out = run(filter, c.rate, total, c.value);
        ASSERT_EQ(out.size(), size_t(total));
        for (const Level& level : c.levels) {
            ASSERT_LT(level.frame, total);
            EXPECT_EQ(out[level.frame], level.level) << "frame " << level.frame;
        }
        // Between the rows: a level of the value's sign, never above it in
        // size, that only ever moves one way (the frame count carries over
        // from chunk to chunk).
        for (int32_t l = 0; l < total; ++l) {
            const int magnitude = std::abs(int(out[l]));
            ASSERT_TRUE(out[l] == 0 || (out[l] < 0) == (c.value < 0)) << "frame " << l;
            ASSERT_LE(magnitude, std::abs(int(c.value))) << "frame " << l;
            if (l > 0) {
                const int before = std::abs(int(out[l - 1]));
                ASSERT_TRUE(c.fade_in ? magnitude >= before : magnitude <= before) << "frame " << l;
            }
        }
        EXPECT_DOUBLE_EQ(filter.elapsed(), double(total) / c.rate);
    }
}

TEST(FadeFilter, InitialOrEmptyWindowPassesEverythingUnchanged)
{
    for (bool configured : { false, true }) {
        FadeFilter filter;
        if (configured)
            filter.configure(0, 0, true);
        test::CollectingSink sink;
        connect(filter, &sink);
        Chunk input = pcm16(2, 16000, 800, -777);
        filter.on_data(input);
        ASSERT_EQ(sink.chunks.size(), 1u);
        EXPECT_EQ(sink.chunks[0].data(), input.data()) << "handed on without a copy";
        EXPECT_DOUBLE_EQ(filter.elapsed(), 800.0 / 16000);
    }
}

TEST(FadeFilter, ScalesEveryChannelAndEightBitSamples)
{
    FadeFilter filter;
    filter.configure(0, 1.0, true); // 4 frames at 4 Hz: gains 0, 1/4, 2/4, 3/4
    // 8-bit stereo: left 228 (+100), right 28 (-100).
    Chunk eight = Chunk::sized(8);
    for (int i = 0; i < 4; ++i) {
        eight.writable()[2 * i] = 228;
        eight.writable()[2 * i + 1] = 28;
    }
    eight.set_format(2, 8, 4);
    test::CollectingSink sink;
    connect(filter, &sink);
    filter.on_data(eight);
    ASSERT_EQ(sink.bytes.size(), 8u);
    const uint8_t expected[8] = { 128, 128, 153, 103, 178, 78, 203, 53 };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(sink.bytes[i], expected[i]) << i;
    EXPECT_EQ(eight.data()[2], 228) << "the input chunk is not changed";
}

TEST(FadeFilter, OtherSampleSizesPassButCount)
{
    FadeFilter filter;
    filter.configure(0, 10.0, true);
    test::CollectingSink sink;
    connect(filter, &sink);
    Chunk wide = Chunk::sized(3 * 2 * 100); // 24-bit stereo, 100 frames
    std::memset(wide.writable(), 0x55, wide.length());
    wide.set_format(2, 24, 1000);
    filter.on_data(wide);
    ASSERT_EQ(sink.bytes.size(), 600u);
    EXPECT_EQ(sink.bytes[0], 0x55);
    EXPECT_EQ(sink.bytes[599], 0x55);
    EXPECT_DOUBLE_EQ(filter.elapsed(), 0.1);
}

TEST(FadeFilter, ElapsedStartsAgainAtConfigureAndRestart)
{
    FadeFilter filter;
    EXPECT_EQ(filter.elapsed(), 0.0);
    test::CollectingSink sink;
    connect(filter, &sink);
    filter.on_data(pcm16(1, 8000, 4000, 1));
    EXPECT_DOUBLE_EQ(filter.elapsed(), 0.5);
    filter.restart();
    EXPECT_EQ(filter.elapsed(), 0.0);
    filter.on_data(pcm16(1, 8000, 2000, 1));
    EXPECT_DOUBLE_EQ(filter.elapsed(), 0.25);
    filter.configure(1, 2, false);
    EXPECT_EQ(filter.elapsed(), 0.0);
}

TEST(FadeFilter, RestartBeginsTheWindowAgain)
{
    FadeFilter filter;
    filter.configure(0, 1.0, true);
    run(filter, 100, 150, 1000);
    filter.restart();
    std::vector<int16_t> again = run(filter, 100, 100, 1000);
    EXPECT_EQ(again[0], 0);
    EXPECT_EQ(again[50], 500);
}

TEST(FadeFilter, PullsThroughTheChainToo)
{
    class ConstantSource : public DataSource {
    public:
        Chunk read(int32_t n) override { return n > 0 ? pcm16(1, 10, n, 1000) : Chunk(); }
    } source;
    FadeFilter filter;
    filter.configure(0, 1.0, false);
    connect(source, &filter);
    std::vector<int16_t> first = samples_of(filter.read(5));
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first[0], 1000);
    EXPECT_EQ(first[1], 900);
    EXPECT_EQ(first[4], 600);
    EXPECT_DOUBLE_EQ(filter.elapsed(), 0.5);
}

}
}
