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
    const int bytes_per_sample = bits / 8;
    const int32_t positive_scale = channels * 32767;
    const int32_t negative_scale = channels * -32768;
    const bool gain_on = m_gain.denominator != 0;

    for (int32_t f = 0; f < frames; ++f) {
        int64_t v = 0;
        for (int c = 0; c < channels; ++c) {
            if (bits == 16)
                v += static_cast<int16_t>(in[0] | (in[1] << 8));
            else
                v += in[0] * 256 - 32768;
            in += bytes_per_sample;
        }
        if (v != 0) {
            LevelFraction level { static_cast<int32_t>(v), v >= 0 ? positive_scale : negative_scale };
            // The first non-zero level always replaces the initial 0/0.
            if (m_peak.denominator == 0 || greater(level, m_peak))
                m_peak = level;
        }
        if (gain_on)
            v = v * m_gain.numerator / m_gain.denominator;
        int64_t sample = std::clamp<int64_t>(v / channels, -32768, 32767);
        out[2 * f] = static_cast<uint8_t>(sample & 0xff);
        out[2 * f + 1] = static_cast<uint8_t>((sample >> 8) & 0xff);
    }
    return output;
}

}
