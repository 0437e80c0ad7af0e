/*
 * Mixes each frame by summing its channels' samples as 16-bit values, with 8-bit samples first
 * moved to that range. The sum's extremes go into a ChunkExtremes, which is offered with
 * full-scale limits scaled by the channel count. transform also writes the sum as one 16-bit
 * little-endian mono sample: scaled by the gain when one is set, then divided by the channel count
 * and clamped. measure only sums. Input that is empty, has no channels or is neither 8- nor 16-bit
 * is returned unchanged by transform and ignored by measure.
 */
#include "audio/MonoLevelFilter.h"

#include <algorithm>

namespace tonaro {

namespace {

// A 16-bit little-endian sample.
inline int16_t sample_16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

// The mono sums of 16-bit PCM only, for measuring.
template <int fixed_channels>
void sums_16(const uint8_t* in, int32_t frames, int channels_, LevelFilter::ChunkExtremes& extremes)
{
    // A nonzero template argument fixes the channel count at compile time so the inner loop can be
    // unrolled; 0 takes the run-time count.
    const int channels = fixed_channels ? fixed_channels : channels_;
    for (int32_t f = 0; f < frames; ++f) {
        int64_t v = 0;
        for (int c = 0; c < channels; ++c) {
            v += sample_16(in);
            in += 2;
        }
        extremes.add(v, f);
    }
}

inline int16_t clamp_to_16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

// The common case, 16-bit PCM with a known channel count, unrolled by the
// compiler; `channels` == 0 means any count.
template <int fixed_channels>
void mix_16(const uint8_t* in, uint8_t* out, int32_t frames, int channels_, LevelFraction gain,
    LevelFilter::ChunkExtremes& extremes)
{
    const int channels = fixed_channels ? fixed_channels : channels_;
    // A zero denominator means no gain has been set; frames then keep their mixed level.
    const bool gain_on = gain.denominator != 0;
    const double numerator = gain.numerator, denominator = gain.denominator;
    for (int32_t f = 0; f < frames; ++f) {
        int64_t v = 0;
        for (int c = 0; c < channels; ++c) {
            v += sample_16(in);
            in += 2;
        }
        extremes.add(v, f);
        if (gain_on)
            v = LevelFilter::scale(v, numerator, denominator);
        // Dividing the sum by the channel count averages it: stereo samples 1000 and 3000 sum to
        // 4000 and give 2000, or 4000 with a gain of 2/1; the clamp holds results the gain pushed
        // past 16 bits.
        int16_t sample = clamp_to_16(v / channels);
        // Low byte first, matching the little-endian reading of the input.
        out[2 * f] = static_cast<uint8_t>(sample & 0xff);
        out[2 * f + 1] = static_cast<uint8_t>((sample >> 8) & 0xff);
    }
}

}

Chunk MonoLevelFilter::transform(const Chunk& input)
{
    const int channels = input.channels;
    const int bits = input.bits;
    if (input.empty() || channels <= 0 || (bits != 8 && bits != 16))
        return input;

    const int32_t frames = input.frames();
    // Two bytes per output frame, whatever the input's channel count and width.
    Chunk output = Chunk::sized(static_cast<uint32_t>(frames) * 2);
    output.set_format(1, 16, input.rate);
    const uint8_t* in = input.data();
    uint8_t* out = output.writable();
    ChunkExtremes extremes;

    if (bits == 16 && channels == 1) {
        mix_16<1>(in, out, frames, channels, m_gain, extremes);
    } else if (bits == 16 && channels == 2) {
        mix_16<2>(in, out, frames, channels, m_gain, extremes);
    } else if (bits == 16) {
        mix_16<0>(in, out, frames, channels, m_gain, extremes);
    } else {
        const bool gain_on = m_gain.denominator != 0;
        for (int32_t f = 0; f < frames; ++f) {
            int64_t v = 0;
            for (int c = 0; c < channels; ++c)
                v += *in++ * 256 - 32768;
            extremes.add(v, f);
            if (gain_on)
                v = v * m_gain.numerator / m_gain.denominator;
            int16_t sample = clamp_to_16(v / channels);
            out[2 * f] = static_cast<uint8_t>(sample & 0xff);
            out[2 * f + 1] = static_cast<uint8_t>((sample >> 8) & 0xff);
        }
    }

    // For stereo the limits are 65534 and -65536, the largest sums two 16-bit samples can reach,
    // so the peak stays a fraction of full scale whatever the channel count.
    offer(extremes, channels * 32767, channels * -32768);
    return output;
}

void MonoLevelFilter::measure(const Chunk& input)
{
    const int channels = input.channels;
    const int bits = input.bits;
    if (input.empty() || channels <= 0 || (bits != 8 && bits != 16))
        return;
    const int32_t frames = input.frames();
    const uint8_t* in = input.data();
    ChunkExtremes extremes;
    if (bits == 16 && channels == 1) {
        sums_16<1>(in, frames, channels, extremes);
    } else if (bits == 16 && channels == 2) {
        sums_16<2>(in, frames, channels, extremes);
    } else if (bits == 16) {
        sums_16<0>(in, frames, channels, extremes);
    } else {
        for (int32_t f = 0; f < frames; ++f) {
            int64_t v = 0;
            for (int c = 0; c < channels; ++c)
                v += *in++ * 256 - 32768;
            extremes.add(v, f);
        }
    }
    offer(extremes, channels * 32767, channels * -32768);
}

}
