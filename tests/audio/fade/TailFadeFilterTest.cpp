// The fade at a stream's end: what comes out against gains worked out by
// hand, whatever the chunking; a stream shorter than the fade; 8-bit and
// stereo PCM; and a zero fade that holds nothing back.

#include "audio/TailFadeFilter.h"
#include "tests/audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace tonaro {
namespace {

Chunk pcm16(const std::vector<int16_t>& samples, int channels, int rate)
{
    Chunk chunk = Chunk::copy_of(samples.data(), static_cast<uint32_t>(samples.size() * 2));
    chunk.set_format(channels, 16, rate);
    return chunk;
}

// A ramp of distinct values, so that a frame out of place shows.
std::vector<int16_t> ramp(int32_t frames, int channels)
{
    std::vector<int16_t> samples;
    for (int32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(int16_t(1000 + 3 * (i % 9000) + (c ? -2500 : 0)));
    return samples;
}

// What the fade of `length` frames must give: frame i of the fade keeps
// (length-1-i)/length of its level, truncated toward zero.
std::vector<int16_t> expected(const std::vector<int16_t>& input, int channels, int32_t length)
{
    std::vector<int16_t> out = input;
    const int32_t frames = int32_t(input.size()) / channels;
    for (int32_t f = frames - length; f < frames; ++f) {
        const int64_t i = f - (frames - length);
        for (int c = 0; c < channels; ++c) {
            const size_t at = size_t(f * channels + c);
            out[at] = int16_t(int64_t(input[at]) * (length - 1 - i) / length);
        }
    }
    return out;
}

// Pushes the samples in chunks of the given frame counts (repeated), then finishes.
std::vector<int16_t> run(TailFadeFilter& fade, const std::vector<int16_t>& input, int channels, int rate,
    const std::vector<int32_t>& chunk_frames)
{
    test::CollectingSink sink;
    connect(fade, &sink);
    const int32_t frames = int32_t(input.size()) / channels;
    size_t k = 0;
    for (int32_t sent = 0; sent < frames; ++k) {
        const int32_t n = std::min(frames - sent, chunk_frames[k % chunk_frames.size()]);
        fade.on_data(pcm16(std::vector<int16_t>(input.begin() + sent * channels,
                               input.begin() + (sent + n) * channels),
            channels, rate));
        sent += n;
    }
    fade.finish();
    connect(fade, nullptr);
    return test::as_s16(sink.bytes);
}

TEST(TailFadeFilter, TheLastSecondsFallToSilenceWhateverTheChunks)
{
    struct Case {
        const char* name;
        double seconds;
        int rate, channels;
        int32_t frames;
        std::vector<int32_t> chunks;
        int32_t fade_frames; // the fade's length
    } cases[] = {
        { "one second, mono, even chunks", 1.0, 8000, 1, 20000, { 1000 }, 8000 },
        { "one second, mono, uneven chunks", 1.0, 8000, 1, 20000, { 1, 4093, 7, 999, 12000 }, 8000 },
        { "a chunk longer than the fade", 1.0, 8000, 1, 20000, { 15000 }, 8000 },
        { "half a second, stereo", 0.5, 8000, 2, 9000, { 1152, 333 }, 4000 },
        { "the stream shorter than the fade: faded whole", 1.0, 8000, 1, 3000, { 500 }, 3000 },
        { "a fraction of a frame rounds up", 0.0001, 8000, 1, 100, { 10 }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TailFadeFilter fade(c.seconds);
        const std::vector<int16_t> input = ramp(c.frames, c.channels);
        const std::vector<int16_t> output = run(fade, input, c.channels, c.rate, c.chunks);
        ASSERT_EQ(output.size(), input.size());
        EXPECT_EQ(output, expected(input, c.channels, c.fade_frames));
        // Silent at the very end, untouched right before the fade.
        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_EQ(output[output.size() - size_t(c.channels) + size_t(ch)], 0);
        if (c.fade_frames < c.frames) {
            const size_t before = size_t((c.frames - c.fade_frames - 1) * c.channels);
            EXPECT_EQ(output[before], input[before]);
        }
    }
}

TEST(TailFadeFilter, OlderChunksPassAtOnceAndTheFadeIsHeldBack)
{
    TailFadeFilter fade(0.5); // 4000 frames at 8000 Hz
    test::CollectingSink sink;
    connect(fade, &sink);
    for (int i = 0; i < 10; ++i)
        fade.on_data(pcm16(ramp(1000, 1), 1, 8000));
    // The oldest go on unchanged as long as the rest still hold a whole fade.
    EXPECT_EQ(sink.bytes.size(), 6000u * 2);
    fade.finish();
    EXPECT_EQ(sink.bytes.size(), 10000u * 2);
    // Nothing is held twice: a second finish adds nothing.
    fade.finish();
    EXPECT_EQ(sink.bytes.size(), 10000u * 2);
    connect(fade, nullptr);
}

TEST(TailFadeFilter, EightBitFadesTowardsTheMiddle)
{
    TailFadeFilter fade(0.001); // 8 frames at 8000 Hz
    test::CollectingSink sink;
    connect(fade, &sink);
    std::vector<uint8_t> bytes(16, 228); // 100 above the middle
    Chunk chunk = Chunk::copy_of(bytes.data(), 16);
    chunk.set_format(1, 8, 8000);
    fade.on_data(chunk);
    fade.finish();
    connect(fade, nullptr);
    // Eight full frames, then 100 * 7/8, 6/8 ... 0/8 above 128.
    const std::vector<uint8_t> want { 228, 228, 228, 228, 228, 228, 228, 228, 215, 203, 190, 178, 165, 153,
        140, 128 };
    EXPECT_EQ(sink.bytes, want);
}

TEST(TailFadeFilter, NoFadeHoldsNothingBack)
{
    for (double seconds : { 0.0, -1.0 }) {
        TailFadeFilter fade(seconds);
        test::CollectingSink sink;
        connect(fade, &sink);
        const std::vector<int16_t> input = ramp(500, 1);
        fade.on_data(pcm16(input, 1, 8000));
        EXPECT_EQ(test::as_s16(sink.bytes), input) << seconds;
        fade.finish();
        EXPECT_EQ(test::as_s16(sink.bytes), input) << seconds;
        connect(fade, nullptr);
    }
}

}
}
