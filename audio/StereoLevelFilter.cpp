/*
 * Levels PCM one sample at a time without mixing channels. measure() and transform() both collect
 * the extremes of every input sample and hand them to offer with the full-scale bounds.
 * transform() also writes 16-bit output, scaled by m_gain once its denominator is nonzero and
 * clamped to the 16-bit range.
 */
#include "audio/StereoLevelFilter.h"

#include <algorithm>

namespace tonaro {

namespace {

bool takes(const Chunk& input)
{
    // Chunks that fail this test are neither measured nor changed.
    return !input.empty() && input.channels > 0 && (input.bits == 8 || input.bits == 16);
}

// Sample i of the chunk as a signed 16-bit value (8-bit PCM is unsigned,
// offset 128).
inline int32_t sample_at(const uint8_t* in, int bits, int32_t i)
{
    if (bits == 16)
        return static_cast<int16_t>(in[2 * i] | (in[2 * i + 1] << 8));
    // Example: byte 0 becomes −32768, 128 becomes 0, and 255 becomes 32512.
    return (in[i] - 128) * 256;
}

// Calls each(sample, index) for every sample of the chunk, in order.
template <typename Each> void for_each_sample(const Chunk& input, Each each)
{
    // Samples are interleaved, so i runs across every channel of every frame, and the output
    // sample shares that index.
    const int32_t samples = input.frames() * input.channels;
    const uint8_t* in = input.data();
    if (input.bits == 16) {
        for (int32_t i = 0; i < samples; ++i)
            each(static_cast<int16_t>(in[2 * i] | (in[2 * i + 1] << 8)), i);
    } else {
        for (int32_t i = 0; i < samples; ++i)
            each(sample_at(in, 8, i), i);
    }
}

}

void StereoLevelFilter::measure(const Chunk& input)
{
    if (!takes(input))
        return;
    ChunkExtremes extremes;
    for_each_sample(input, [&](int32_t v, int32_t i) { extremes.add(v, i); });
    offer(extremes, 32767, -32768);
}

Chunk StereoLevelFilter::transform(const Chunk& input)
{
    if (!takes(input))
        return input;
    const int32_t frames = input.frames();
    // Two bytes for every input sample, whatever the input's bit depth.
    Chunk output = Chunk::sized(static_cast<uint32_t>(frames) * static_cast<uint32_t>(input.channels) * 2);
    output.set_format(input.channels, 16, input.rate);
    uint8_t* out = output.writable();
    ChunkExtremes extremes;
    const bool gain_on = m_gain.denominator != 0;
    const double numerator = m_gain.numerator, denominator = m_gain.denominator;
    for_each_sample(input, [&](int32_t v, int32_t i) {
        extremes.add(v, i);
        // The extremes are taken from the input before any gain. A gain that pushes a sample past
        // the bounds is clamped, so 40000 becomes 32767.
        const int64_t levelled = gain_on ? scale(v, numerator, denominator) : v;
        const int16_t sample = static_cast<int16_t>(std::clamp<int64_t>(levelled, -32768, 32767));
        out[2 * i] = static_cast<uint8_t>(sample & 0xff);
        out[2 * i + 1] = static_cast<uint8_t>((sample >> 8) & 0xff);
    });
    offer(extremes, 32767, -32768);
    return output;
}

}
