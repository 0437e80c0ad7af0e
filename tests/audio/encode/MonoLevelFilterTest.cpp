// MonoLevelFilter: the mono mix, the exact peak and the gain that lifts it
// to three quarters of full scale.

#include "audio/MonoLevelFilter.h"
#include "EncodeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace tonaro {
namespace {

using test::CaptureSink;

// Runs chunks through a filter twice: measuring, then with the gain for
// the measured peak; returns the second run's mono samples.
std::vector<int16_t> level_twice(MonoLevelFilter& filter, const std::vector<Chunk>& chunks)
{
    CaptureSink sink;
    for (const Chunk& c : chunks)
        filter.on_data(c); // not connected: only the peak is gathered
    filter.set_gain(MonoLevelFilter::gain_for_peak(filter.peak()));
    connect(filter, &sink);
    for (const Chunk& c : chunks)
        filter.on_data(c);
    connect(filter, nullptr);
    for (const Chunk& c : sink.chunks) {
        EXPECT_EQ(c.channels, 1);
        EXPECT_EQ(c.bits, 16);
    }
    return test::samples_of(sink.bytes);
}

int peak_of(const std::vector<int16_t>& samples)
{
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

TEST(MonoLevelFilter, HalfScaleComesOutOneAndAHalfTimesLouder)
{
    MonoLevelFilter filter;
    std::vector<int16_t> in = { 0, 1000, -8000, 16384, -16000, 4 };
    std::vector<int16_t> out = level_twice(filter, { test::pcm16(in, 1, 44100) });
    EXPECT_EQ(filter.peak().numerator, 16384);
    EXPECT_EQ(filter.peak().denominator, 32767);
    ASSERT_EQ(out.size(), in.size());
    // 16384 * (3 * 32767) / (4 * 16384) = 24575.25: three quarters of 32767.
    EXPECT_EQ(out[3], 24575);
    // Each is v * 98301 / 65536 truncated toward zero: 1499.95, -11999.63,
    // -23999.27 and 5.9998 (rounding would give 1500, -12000 and 6).
    EXPECT_EQ(out, (std::vector<int16_t> { 0, 1499, -11999, 24575, -23999, 5 }));
}

TEST(MonoLevelFilter, NegativePeakLandsAtThreeQuartersOfNegativeFullScale)
{
    MonoLevelFilter filter;
    std::vector<int16_t> out = level_twice(filter, { test::pcm16({ 100, -16384, 12000 }, 1, 8000) });
    // -32768 * 3 over -16384 * 4: exactly one and a half.
    EXPECT_EQ(out, (std::vector<int16_t> { 150, -24576, 18000 }));
}

TEST(MonoLevelFilter, LoudSourceIsNotChanged)
{
    for (int16_t loud : { int16_t(24576), int16_t(30000), int16_t(-32768) }) {
        MonoLevelFilter filter;
        std::vector<int16_t> in = { 5, loud, -77, 1234 };
        EXPECT_EQ(level_twice(filter, { test::pcm16(in, 1, 44100) }), in) << loud;
        EXPECT_EQ(filter.gain().denominator, 0) << loud;
    }
}

TEST(MonoLevelFilter, OppositePhaseStereoGivesSilenceWithoutGain)
{
    MonoLevelFilter filter;
    std::vector<int16_t> in;
    for (int i = 0; i < 100; ++i) {
        in.push_back(static_cast<int16_t>(i * 300));
        in.push_back(static_cast<int16_t>(-i * 300));
    }
    std::vector<int16_t> out = level_twice(filter, { test::pcm16(in, 2, 44100) });
    EXPECT_EQ(filter.peak().denominator, 0);
    EXPECT_EQ(filter.gain().denominator, 0);
    EXPECT_EQ(out, std::vector<int16_t>(100, 0));
}

TEST(MonoLevelFilter, EightBitStereoBecomesSixteenBitMono)
{
    MonoLevelFilter filter;
    CaptureSink sink;
    connect(filter, &sink);
    filter.on_data(test::pcm_bytes({ 255, 255, 0, 0, 128, 128, 255, 0, 192, 64, 7 }, 2, 8, 11025));
    ASSERT_EQ(sink.chunks.size(), 1u);
    EXPECT_EQ(sink.chunks[0].channels, 1);
    EXPECT_EQ(sink.chunks[0].bits, 16);
    EXPECT_EQ(sink.chunks[0].rate, 11025);
    // (x*256 - 32768) per channel, summed, over 2; the odd last byte is no frame.
    std::vector<int16_t> expected = { 32512, -32768, 0, -128, 0 };
    EXPECT_EQ(test::samples_of(sink.bytes), expected);
    // -32768 * 2 over 2 * -32768: full scale, so no gain would be set.
    EXPECT_TRUE(MonoLevelFilter::greater(filter.peak(), { 3, 4 }));
}

TEST(MonoLevelFilter, EightBitStereoHalfScaleIsRaised)
{
    MonoLevelFilter filter;
    // 192 -> +16384 on both channels: half of full scale. The gain is
    // 3 * 65534 / (4 * 32768); 129 and 127 sum to +-512, which it takes to
    // +-767.98, truncated to +-767 before the halving (rounding would end
    // at +-384).
    std::vector<int16_t> out = level_twice(filter,
        { test::pcm_bytes({ 192, 192, 160, 160, 128, 128, 129, 129, 127, 127 }, 2, 8, 8000) });
    EXPECT_EQ(out, (std::vector<int16_t> { 24575, 12287, 0, 383, -383 }));
}

// The levelled sample as the integer expression: the frame's sum times the
// gain, truncated toward zero, over the channel count, held to 16 bits.
int16_t integer_expression(int64_t sum, int channels, LevelFraction gain)
{
    const int64_t scaled = sum * gain.numerator / gain.denominator;
    return static_cast<int16_t>(std::clamp<int64_t>(scaled / channels, -32768, 32767));
}

struct LevelInput {
    const char* name;
    Chunk chunk;
    int channels;
    std::vector<int64_t> sums; // of each frame's samples, 8-bit ones as (x - 128) * 256
};

std::vector<LevelInput> every_kind_of_frame()
{
    std::vector<LevelInput> inputs;
    std::vector<int16_t> every16;
    std::vector<int64_t> sums;
    for (int v = -32768; v <= 32767; ++v) {
        every16.push_back(static_cast<int16_t>(v));
        sums.push_back(v);
    }
    inputs.push_back({ "every 16-bit value, mono", test::pcm16(every16, 1, 44100), 1, sums });

    std::mt19937 random(1499);
    for (int channels : { 2, 3 }) {
        std::vector<int16_t> samples;
        sums.clear();
        for (int f = 0; f < 65536; ++f) {
            int64_t sum = 0;
            for (int c = 0; c < channels; ++c) {
                samples.push_back(static_cast<int16_t>(random()));
                sum += samples.back();
            }
            sums.push_back(sum);
        }
        inputs.push_back({ channels == 2 ? "random 16-bit stereo" : "random 16-bit, 3 channels",
            test::pcm16(samples, channels, 44100), channels, sums });
    }

    std::vector<uint8_t> every8, pairs;
    std::vector<int64_t> pair_sums;
    sums.clear();
    for (int a = 0; a < 256; ++a) {
        every8.push_back(static_cast<uint8_t>(a));
        sums.push_back((a - 128) * 256);
        for (int b = 0; b < 256; ++b) {
            pairs.push_back(static_cast<uint8_t>(a));
            pairs.push_back(static_cast<uint8_t>(b));
            pair_sums.push_back((a - 128) * 256 + (b - 128) * 256);
        }
    }
    inputs.push_back({ "every 8-bit value, mono", test::pcm_bytes(every8, 1, 8, 8000), 1, sums });
    inputs.push_back({ "every 8-bit pair, stereo", test::pcm_bytes(pairs, 2, 8, 8000), 2, pair_sums });
    return inputs;
}

TEST(MonoLevelFilter, EverySampleIsTheIntegerExpressionTruncatedTowardZero)
{
    // Gains for tiny, odd, half-scale and nearly loud enough peaks of either
    // sign: quotients that fall just below, just above and exactly on whole
    // numbers, and gains large enough to clip.
    const LevelFraction peaks[] = { { 1, 32767 }, { 77, 32767 }, { 12345, 32767 }, { 16384, 32767 },
        { 24574, 32767 }, { -1, -32768 }, { -9999, -32768 }, { -24575, -32768 } };
    for (const LevelInput& input : every_kind_of_frame()) {
        for (LevelFraction peak : peaks) {
            const LevelFraction gain = MonoLevelFilter::gain_for_peak(
                { peak.numerator * input.channels, peak.denominator * input.channels });
            SCOPED_TRACE(
                testing::Message() << input.name << ", gain " << gain.numerator << "/" << gain.denominator);
            ASSERT_NE(gain.denominator, 0);
            MonoLevelFilter filter;
            filter.set_gain(gain);
            CaptureSink sink;
            connect(filter, &sink);
            filter.on_data(input.chunk);
            const std::vector<int16_t> out = test::samples_of(sink.bytes);
            ASSERT_EQ(out.size(), input.sums.size());
            size_t wrong = 0;
            for (size_t f = 0; f < out.size(); ++f) {
                const int16_t expected = integer_expression(input.sums[f], input.channels, gain);
                if (out[f] != expected && wrong++ == 0)
                    ADD_FAILURE() << "frame " << f << " (sum " << input.sums[f] << "): " << out[f] << ", not "
                                  << expected;
            }
            EXPECT_EQ(wrong, 0u);
        }
    }
}

TEST(MonoLevelFilter, PeakSpansChunks)
{
    MonoLevelFilter filter;
    std::vector<int16_t> out = level_twice(filter,
        { test::pcm16({ 100, 200 }, 1, 44100), test::pcm16({ -8192, 50 }, 1, 44100),
            test::pcm16({ 8000 }, 1, 44100) });
    EXPECT_EQ(filter.peak().numerator, -8192);
    EXPECT_EQ(filter.peak().denominator, -32768);
    EXPECT_EQ(peak_of(out), 24576);
}

// Pseudo-random samples in which the highest and the lowest sums occur
// several times, the lowest first.
Chunk noise_with_repeated_extremes(int frames, int channels)
{
    std::vector<int16_t> samples(size_t(frames) * channels);
    uint32_t state = 12345;
    for (int16_t& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = int16_t((state >> 16) % 20001) - 10000;
    }
    for (int at : { frames / 5, frames / 2, frames - 1 })
        for (int c = 0; c < channels; ++c)
            samples[size_t(at) * channels + c] = 20000;
    for (int at : { frames / 7, frames / 3 })
        for (int c = 0; c < channels; ++c)
            samples[size_t(at) * channels + c] = -20000;
    return test::pcm16(samples, channels, 44100);
}

// measure() finds the very peak transform() finds, the form of its
// fraction included, for every layout (ties between a positive and a
// negative frame of equal level keep the first).
TEST(MonoLevelFilter, MeasuringAloneFindsThePeakTransformingFinds)
{
    const struct {
        const char* name;
        std::vector<Chunk> chunks;
    } cases[] = {
        { "mono", { test::pcm16({ 100, -8192, 8192, 50 }, 1, 44100) } },
        { "stereo, tie negative first", { test::pcm16({ -32768, -32768, 32767, 32767, 5, 5 }, 2, 44100) } },
        { "stereo, tie positive first", { test::pcm16({ 32767, 32767, -32768, -32768 }, 2, 44100) } },
        { "three channels", { test::pcm16({ 1, 2, 3, -900, -900, -900, 800, 800, 800 }, 3, 44100) } },
        { "8-bit stereo", { test::pcm_bytes({ 192, 192, 0, 0, 255, 255 }, 2, 8, 8000) } },
        { "across chunks",
            { test::pcm16({ 7, 300 }, 1, 8000), test::pcm16({ -300, 12 }, 1, 8000), Chunk() } },
        { "silence", { test::pcm16({ 0, 0, 0, 0 }, 2, 8000) } },
        { "24-bit is not measured", { test::pcm_bytes(std::vector<uint8_t>(12, 200), 1, 24, 44100) } },
        { "long noisy stereo with repeated extremes", { noise_with_repeated_extremes(4096, 2) } },
        { "long noisy mono with repeated extremes", { noise_with_repeated_extremes(3001, 1) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MonoLevelFilter transforming, measuring;
        for (const Chunk& chunk : c.chunks) {
            transforming.on_data(chunk);
            measuring.measure(chunk);
        }
        EXPECT_EQ(measuring.peak().numerator, transforming.peak().numerator);
        EXPECT_EQ(measuring.peak().denominator, transforming.peak().denominator);
    }
}

TEST(MonoLevelFilter, OtherFormatsPassUnchanged)
{
    MonoLevelFilter filter;
    CaptureSink sink;
    connect(filter, &sink);
    Chunk wide = test::pcm_bytes(std::vector<uint8_t>(12, 1), 1, 24, 44100);
    filter.on_data(wide);
    filter.on_data(Chunk());
    ASSERT_EQ(sink.chunks.size(), 2u);
    EXPECT_EQ(sink.chunks[0].bits, 24);
    EXPECT_EQ(sink.chunks[0].data(), wide.data());
    EXPECT_TRUE(sink.chunks[1].empty());
    EXPECT_EQ(filter.peak().denominator, 0);
}

TEST(MonoLevelFilter, ComparesFractionsExactlyWhateverTheSign)
{
    struct Case {
        LevelFraction a, b;
        bool greater;
    } cases[] = {
        { { 16384, 32767 }, { -16384, -32768 }, true },
        { { -16384, -32768 }, { 16384, 32767 }, false },
        { { 3, 4 }, { 24575, 32767 }, true },
        { { 3, 4 }, { 24576, 32767 }, false },
        { { 3, 4 }, { -24576, -32768 }, false },
        { { 3, 4 }, { -49151, -65536 }, true },
        { { 1, 65534 }, { 0, 0 }, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MonoLevelFilter::greater(c.a, c.b), c.greater)
            << c.a.numerator << "/" << c.a.denominator << " > " << c.b.numerator << "/" << c.b.denominator;
    EXPECT_EQ(MonoLevelFilter::gain_for_peak({ 0, 0 }).denominator, 0);
    LevelFraction gain = MonoLevelFilter::gain_for_peak({ -8192, -32768 });
    EXPECT_EQ(gain.numerator, 3 * -32768);
    EXPECT_EQ(gain.denominator, 4 * -8192);
}

}
}
