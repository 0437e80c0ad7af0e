/*
 * Fades 8- or 16-bit PCM by placing each frame, through a frame counter kept since the last
 * configure() or restart(), against a window given in seconds. transform() converts the window to
 * frames at each chunk's rate and returns the chunk as is when no frame in it can change.
 * Otherwise it copies the chunk and scales each frame by an exact fraction. Every member runs
 * under the filter's lock.
 */
#include "audio/FadeFilter.h"

#include <algorithm>
#include <climits>

namespace tonaro {

namespace {

// A gain held as the fraction num / den (den > 0).
struct Gain {
    int64_t num;
    int64_t den;
};

void scale_frame16(uint8_t* frame, int channels, Gain gain)
{
    for (int c = 0; c < channels; ++c) {
        uint8_t* at = frame + 2 * c;
        const int64_t x = int16_t(uint16_t(at[0] | (at[1] << 8)));
        // Multiplying before dividing keeps the fraction exact, integer division truncates toward
        // zero, and the clamp keeps the result within 16-bit range.
        const int64_t y = std::clamp<int64_t>(gain.num * x / gain.den, -32768, 32767);
        const uint16_t raw = static_cast<uint16_t>(static_cast<int16_t>(y));
        at[0] = static_cast<uint8_t>(raw);
        at[1] = static_cast<uint8_t>(raw >> 8);
    }
}

void scale_frame8(uint8_t* frame, int channels, Gain gain)
{
    for (int c = 0; c < channels; ++c) {
        const int64_t t = gain.num * (int64_t(frame[c]) - 128) / gain.den;
        frame[c] = static_cast<uint8_t>(std::clamp<int64_t>(t + 128, 0, 255));
    }
}

// Seconds × rate as whole frames, truncated; out-of-range values saturate.
int64_t to_frames(int32_t rate, double seconds)
{
    const double frames = rate * seconds;
    // The negated test also catches NaN, which becomes 0; other out-of-range values saturate at
    // ±2^62, leaving int64 headroom for the frame arithmetic.
    if (!(frames > -4e18))
        return frames != frames ? 0 : -(int64_t(1) << 62);
    if (frames >= 4e18)
        return int64_t(1) << 62;
    return static_cast<int64_t>(frames);
}

}

void FadeFilter::configure(double start_seconds, double end_seconds, bool fade_in)
{
    pelmo::ScopedLock guard(lock());
    m_start = start_seconds;
    m_end = end_seconds;
    m_fade_in = fade_in;
    m_counter = 0;
    m_rate = 0;
}

void FadeFilter::restart()
{
    pelmo::ScopedLock guard(lock());
    m_counter = 0;
    m_rate = 0;
}

double FadeFilter::elapsed()
{
    pelmo::ScopedLock guard(lock());
    return m_rate == 0 ? 0.0 : double(m_counter) / m_rate;
}

Chunk FadeFilter::transform(const Chunk& input)
{
    pelmo::ScopedLock guard(lock());
    m_rate = input.rate;
    const int64_t s = to_frames(m_rate, m_start);
    const int64_t e = to_frames(m_rate, m_end);
    const int32_t n = input.frames();
    const int bits = input.bits;

    // Every frame would get gain 1 here: a fade in past its end, or a fade out whose start is at
    // or after this chunk's last frame (s = 44100, counter 0, n = 1024 passes untouched).
    const bool unchanged = (m_fade_in && m_counter >= e) || (!m_fade_in && s >= m_counter + n)
        || input.empty() || n == 0 || (bits != 8 && bits != 16);
    if (unchanged) {
        m_counter += n;
        return input;
    }

    Chunk output = input;
    uint8_t* frame = output.writable();
    const int per_frame = output.bytes_per_frame();
    for (int32_t i = 0; i < n; ++i, frame += per_frame) {
        const int64_t l = m_counter;
        Gain gain;
        if (l >= e)
            gain = { m_fade_in ? 1 : 0, 1 };
        else if (l > s)
            gain = { m_fade_in ? l - s : e - l, e - s };
        else
            gain = { m_fade_in ? 0 : 1, 1 };
        if (bits == 16)
            scale_frame16(frame, output.channels, gain);
        else
            scale_frame8(frame, output.channels, gain);
        ++m_counter;
    }
    return output;
}

}
