#include "audio/MonoLevelFilter.h"

#include <algorithm>

namespace tonaro {

namespace {

// n/d with a positive denominator (d != 0), so cross products compare.
void normalise(int64_t& n, int64_t& d)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
}

}

bool MonoLevelFilter::greater(LevelFraction a, LevelFraction b)
{
    int64_t an = a.denominator ? a.numerator : 0, ad = a.denominator ? a.denominator : 1;
    int64_t bn = b.denominator ? b.numerator : 0, bd = b.denominator ? b.denominator : 1;
    normalise(an, ad);
    normalise(bn, bd);
    return an * bd > bn * ad;
}

LevelFraction MonoLevelFilter::gain_for_peak(LevelFraction peak)
{
    if (peak.denominator == 0 || peak.numerator == 0)
        return {};
    if (!greater({ 3, 4 }, peak))
        return {};
    return { 3 * peak.denominator, 4 * peak.numerator };
}

namespace {

// The extremes of one chunk's mono sums, with where they first occur, so
// the peak can be updated in frame order once per chunk.
struct ChunkExtremes {
    int64_t highest { 0 };
    int64_t lowest { 0 };
    int32_t highest_at { -1 };
    int32_t lowest_at { -1 };

    void add(int64_t v, int32_t frame)
    {
        if (v > highest) {
            highest = v;
            highest_at = frame;
        } else if (v < lowest) {
            lowest = v;
            lowest_at = frame;
        }
    }
};

// A 16-bit little-endian sample.
inline int16_t sample_16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

// The mono sums of 16-bit PCM only, for measuring.
template <int fixed_channels>
void sums_16(const uint8_t* in, int32_t frames, int channels_, ChunkExtremes& extremes)
{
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

// v * numerator / denominator, truncated toward zero exactly like the
// integer expression, without a 64-bit division per sample. Exact in double:
// |v * numerator| stays far below 2^53, so the product is exact, and the
// quotient is either an integer (then exact) or at least 1/|denominator|
// away from one, while its rounding error is below |quotient| * 2^-53.
inline int64_t scale(int64_t v, double numerator, double denominator)
{
    return static_cast<int64_t>(static_cast<double>(v) * numerator / denominator);
}

inline int16_t clamp_to_16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

// The common case, 16-bit PCM with a known channel count, unrolled by the
// compiler; `channels` == 0 means any count.
template <int fixed_channels>
void mix_16(const uint8_t* in, uint8_t* out, int32_t frames, int channels_, LevelFraction gain,
    ChunkExtremes& extremes)
{
    const int channels = fixed_channels ? fixed_channels : channels_;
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
            v = scale(v, numerator, denominator);
        int16_t sample = clamp_to_16(v / channels);
        out[2 * f] = static_cast<uint8_t>(sample & 0xff);
        out[2 * f + 1] = static_cast<uint8_t>((sample >> 8) & 0xff);
    }
}

// Offers the chunk's loudest frames to the peak in the order they came;
// the first non-zero level always replaces the initial 0/0.
void offer(const ChunkExtremes& extremes, int channels, LevelFraction& peak)
{
    const int32_t positive_scale = channels * 32767;
    const int32_t negative_scale = channels * -32768;
    auto offer_one = [&](int64_t v) {
        LevelFraction level { static_cast<int32_t>(v), v >= 0 ? positive_scale : negative_scale };
        if (peak.denominator == 0 || MonoLevelFilter::greater(level, peak))
            peak = level;
    };
    if (extremes.highest_at >= 0 && extremes.lowest_at >= 0) {
        bool highest_first = extremes.highest_at < extremes.lowest_at;
        offer_one(highest_first ? extremes.highest : extremes.lowest);
        offer_one(highest_first ? extremes.lowest : extremes.highest);
    } else if (extremes.highest_at >= 0) {
        offer_one(extremes.highest);
    } else if (extremes.lowest_at >= 0) {
        offer_one(extremes.lowest);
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

    offer(extremes, channels, m_peak);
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
    offer(extremes, channels, m_peak);
}

}
