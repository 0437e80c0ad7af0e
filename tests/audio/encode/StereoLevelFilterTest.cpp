// StereoLevelFilter: the channels kept, the loudest sample of any channel
// as the exact peak, and one gain for every channel; against the mono
// filter where the two must agree (a mono source) and where they must not
// (a stereo source whose channels cancel in the mono mix).

#include "audio/StereoLevelFilter.h"
#include "EncodeTestSupport.h"
#include "audio/MonoLevelFilter.h"

#include <gtest/gtest.h>

#include <random>

namespace tonaro {
namespace {

using test::CaptureSink;

struct Levelled {
    std::vector<int16_t> samples;
    int channels { 0 };
    LevelFraction peak;
    LevelFraction gain;
};

// The two passes of the conversion job: measure, then the gain for the peak.
Levelled level_twice(LevelFilter& filter, const std::vector<Chunk>& chunks)
{
    for (const Chunk& c : chunks)
        filter.measure(c);
    Levelled result;
    result.peak = filter.peak();
    result.gain = LevelFilter::gain_for_peak(result.peak);
    filter.set_gain(result.gain);
    CaptureSink sink;
    connect(filter, &sink);
    for (const Chunk& c : chunks)
        filter.on_data(c);
    connect(filter, nullptr);
    for (const Chunk& c : sink.chunks) {
        EXPECT_EQ(c.bits, 16);
        result.channels = c.channels;
    }
    result.samples = test::samples_of(sink.bytes);
    return result;
}

// v * numerator / denominator truncated toward zero, clamped to 16 bits:
// what every sample must come out as.
int16_t expected_sample(int v, LevelFraction gain)
{
    if (gain.denominator == 0)
        return static_cast<int16_t>(v);
    const int64_t scaled = int64_t(v) * gain.numerator / gain.denominator;
    return static_cast<int16_t>(std::clamp<int64_t>(scaled, -32768, 32767));
}

TEST(StereoLevelFilter, OneGainForBothChannelsFromTheLoudestSampleOfEither)
{
    struct Case {
        const char* name;
        std::vector<int16_t> interleaved;
        LevelFraction peak;
        std::vector<int16_t> out;
    } cases[] = {
        // Left peaks at half scale: 16384 * 98301 / 65536 = 24575.25.
        { "left louder", { 16384, 100, -8000, 2000, 3, -3 }, { 16384, 32767 },
            { 24575, 149, -11999, 2999, 4, -4 } },
        // Right's -16384 is half of negative full scale: gain 3/2 exactly.
        { "right louder, negative", { 1000, -16384, -20, 8001, 0, 1 }, { -16384, -32768 },
            { 1500, -24576, -30, 12001, 0, 1 } },
        // Already at full scale: nothing changes.
        { "loud", { 32767, -5, -32768, 7, 100, 200 }, { 32767, 32767 }, { 32767, -5, -32768, 7, 100, 200 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StereoLevelFilter filter;
        const Levelled out = level_twice(filter, { test::pcm16(c.interleaved, 2, 44100) });
        EXPECT_EQ(out.channels, 2);
        EXPECT_EQ(out.peak.numerator, c.peak.numerator);
        EXPECT_EQ(out.peak.denominator, c.peak.denominator);
        EXPECT_EQ(out.samples, c.out);
    }
}

// Channels in opposite phase cancel in the mono mix (no level to lift);
// kept apart, each is the tone it is, lifted to three quarters.
TEST(StereoLevelFilter, ChannelsThatCancelInTheMonoMixAreStillLevelled)
{
    std::vector<int16_t> interleaved;
    for (int i = 0; i < 4410; ++i) {
        const auto v = static_cast<int16_t>(8000 * std::sin(i * 0.0627));
        interleaved.push_back(v);
        interleaved.push_back(static_cast<int16_t>(-v));
    }
    const Chunk chunk = test::pcm16(interleaved, 2, 44100);
    MonoLevelFilter mono;
    mono.measure(chunk);
    EXPECT_EQ(mono.peak().denominator, 0);

    StereoLevelFilter stereo;
    const Levelled out = level_twice(stereo, { chunk });
    ASSERT_NE(out.gain.denominator, 0);
    ASSERT_EQ(out.samples.size(), interleaved.size());
    int loudest = 0;
    for (size_t i = 0; i < interleaved.size(); ++i) {
        EXPECT_EQ(out.samples[i], expected_sample(interleaved[i], out.gain)) << i;
        loudest = std::max(loudest, std::abs(int(out.samples[i])));
    }
    EXPECT_GE(loudest, 24574);
    EXPECT_LE(loudest, 24576);
}

// A mono source: the same peak, the same gain and the same samples as the
// mono filter gives, chunk by chunk, whatever the width.
TEST(StereoLevelFilter, MonoComesOutAsTheMonoFilterMakesIt)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> sample(-12000, 12000);
    for (int bits : { 16, 8 }) {
        SCOPED_TRACE(bits);
        std::vector<Chunk> chunks;
        for (int c = 0; c < 5; ++c) {
            std::vector<uint8_t> bytes;
            for (int i = 0; i < 999; ++i) {
                const int v = sample(random);
                if (bits == 16) {
                    bytes.push_back(static_cast<uint8_t>(v & 0xff));
                    bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
                } else {
                    bytes.push_back(static_cast<uint8_t>(128 + v / 256));
                }
            }
            chunks.push_back(test::pcm_bytes(bytes, 1, bits, 22050));
        }
        StereoLevelFilter stereo;
        MonoLevelFilter mono;
        const Levelled a = level_twice(stereo, chunks);
        const Levelled b = level_twice(mono, chunks);
        EXPECT_EQ(a.channels, 1);
        EXPECT_EQ(a.peak.numerator, b.peak.numerator);
        EXPECT_EQ(a.peak.denominator, b.peak.denominator);
        EXPECT_EQ(a.samples, b.samples);
    }
}

TEST(StereoLevelFilter, EightBitStereoBecomesSixteenBitStereo)
{
    // 8-bit is unsigned around 128: 192 is +64 * 256 = 16384 and 64 is
    // -16384; the positive one is the louder fraction (of 32767).
    StereoLevelFilter filter;
    const Levelled out = level_twice(filter, { test::pcm_bytes({ 128, 192, 64, 130 }, 2, 8, 8000) });
    EXPECT_EQ(out.channels, 2);
    EXPECT_EQ(out.peak.numerator, 16384);
    EXPECT_EQ(out.peak.denominator, 32767);
    EXPECT_EQ(out.samples, (std::vector<int16_t> { 0, 24575, -24575, 767 }));
}

// The first pass only measures; it must find what the second pass sees,
// including which of two equally loud samples came first.
TEST(StereoLevelFilter, MeasuringAloneFindsThePeakTransformingFinds)
{
    const std::vector<std::vector<int16_t>> signals = {
        { 0, 32767, -32768, 5 }, // +full first: 32767/32767
        { -32768, 0, 32767, 5 }, // -full first: -32768/-32768
        { 3, -9, 9, -3 },
        { 0, 0, 0, 0 },
    };
    for (const auto& signal : signals) {
        StereoLevelFilter measuring, transforming;
        const Chunk chunk = test::pcm16(signal, 2, 44100);
        measuring.measure(chunk);
        CaptureSink sink;
        connect(transforming, &sink);
        transforming.on_data(chunk);
        connect(transforming, nullptr);
        EXPECT_EQ(measuring.peak().numerator, transforming.peak().numerator);
        EXPECT_EQ(measuring.peak().denominator, transforming.peak().denominator);
    }
}

TEST(StereoLevelFilter, OtherFormatsPassUnchanged)
{
    StereoLevelFilter filter;
    filter.set_gain({ 3, 2 });
    CaptureSink sink;
    connect(filter, &sink);
    const Chunk wide = test::pcm_bytes({ 1, 2, 3, 4, 5, 6 }, 2, 24, 48000);
    filter.on_data(wide);
    connect(filter, nullptr);
    ASSERT_EQ(sink.chunks.size(), 1u);
    EXPECT_EQ(sink.chunks[0].bits, 24);
    EXPECT_EQ(sink.bytes, (std::vector<uint8_t> { 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ(filter.peak().denominator, 0);
}

TEST(LevelFilter, CreatesTheFilterOfEachMode)
{
    const Chunk stereo = test::pcm16({ 100, -100, 200, -200 }, 2, 44100);
    for (LevelMode mode : { LevelMode::MonoMix, LevelMode::KeepChannels }) {
        std::unique_ptr<LevelFilter> filter = LevelFilter::create(mode);
        CaptureSink sink;
        connect(*filter, &sink);
        filter->on_data(stereo);
        connect(*filter, nullptr);
        ASSERT_EQ(sink.chunks.size(), 1u);
        EXPECT_EQ(sink.chunks[0].channels, mode == LevelMode::MonoMix ? 1 : 2);
    }
}

}
}
