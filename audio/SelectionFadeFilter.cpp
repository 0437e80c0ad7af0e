/*
 * Applies the fade-in and fade-out of a selection of known length as chunks pass. A running frame
 * count under the node's lock places each frame in the selection. configure() and restart() reset
 * that count, so one of them must come before the selection's first chunk.
 */
#include "audio/SelectionFadeFilter.h"

#include "audio/TailFadeFilter.h"

#include "audio/FrameScale.h"

#include <algorithm>
#include <cmath>

namespace tonaro {

namespace {

// Whole frames in `seconds`, truncated, as FadeFilter counts its window.
int64_t frames_in(double seconds, int rate)
{
    // The negated test also rejects NaN. The 1e15 cap keeps the cast from overflowing.
    if (!(seconds > 0) || rate <= 0)
        return 0;
    return static_cast<int64_t>(std::min(seconds * rate, 1e15));
}

}

void SelectionFadeFilter::configure(double fade_in, double fade_out, double length)
{
    pelmo::ScopedLock guard(lock());
    m_fade_in = fade_in > 0 ? fade_in : 0;
    m_fade_out = fade_out > 0 ? fade_out : 0;
    m_length = length > 0 ? length : 0;
    m_counter = 0;
}

void SelectionFadeFilter::restart()
{
    pelmo::ScopedLock guard(lock());
    m_counter = 0;
}

Chunk SelectionFadeFilter::transform(const Chunk& input)
{
    pelmo::ScopedLock guard(lock());
    const int32_t n = input.frames();
    const int bits = input.bits;
    const int64_t first = m_counter;
    // The count advances even for chunks left untouched, so later frames keep their place in the
    // selection.
    m_counter += n;
    if (input.empty() || n == 0 || (bits != 8 && bits != 16) || input.rate <= 0)
        return input;
    const int64_t in = frames_in(m_fade_in, input.rate);
    const int64_t total = static_cast<int64_t>(std::llround(m_length * input.rate));
    const int64_t out = std::min(TailFadeFilter::fade_frames(m_fade_out, input.rate), total);
    // Example at 8000 Hz with a 0.5 s fade-in, a 1 s fade-out and 10 s length: in = 4000, total =
    // 80000, out = 8000, out_from = 72000. A chunk lying wholly within 4000..72000 is returned
    // unchanged.
    const int64_t out_from = total - out;
    if (first >= in && first + n <= out_from)
        return input;

    Chunk output = input;
    uint8_t* frame = output.writable();
    const int per_frame = output.bytes_per_frame();
    for (int64_t l = first; l < first + n; ++l, frame += per_frame) {
        // Frame l of the fade-in keeps l/in of its level, so frame 0 is silent.
        if (l < in)
            scale_frame(frame, output.channels, bits, l, in);
        if (out > 0 && l >= out_from) {
            // Past the selection's end (a frame the player still takes
            // before it stops) stays silent.
            const int64_t i = l - out_from;
            // Here frame out_from keeps (out − 1)/out of its level and frame total − 1 keeps 0.
            // Because out is at most total, a fade longer than the selection starts at its first
            // frame.
            scale_frame(frame, output.channels, bits, std::max<int64_t>(out - 1 - i, 0), out);
        }
    }
    return output;
}

}
