#include "audio/TailFadeFilter.h"

#include "audio/FrameScale.h"

#include <algorithm>
#include <cmath>

namespace tonaro {

TailFadeFilter::TailFadeFilter(double seconds)
    : m_seconds(seconds > 0 ? seconds : 0)
{
}

TailFadeFilter::~TailFadeFilter() = default;

int64_t TailFadeFilter::fade_frames(double seconds, int rate)
{
    if (!(seconds > 0) || rate <= 0)
        return 0;
    // Far beyond any range a reader can hold (2^31 units), so never reached
    // by a real stream, yet safe from overflow.
    const double frames = std::min(std::ceil(seconds * rate), 1e15);
    return std::max<int64_t>(int64_t(frames), 1);
}

Flow TailFadeFilter::on_data(const Chunk& chunk)
{
    pelmo::ScopedLock guard(lock());
    if (m_seconds == 0 || chunk.empty())
        return push(*this, chunk);
    m_held.push_back(chunk);
    m_held_frames += chunk.frames();
    // The oldest chunk goes on once the others still hold a whole fade.
    const int64_t needed = fade_frames(m_seconds, chunk.rate);
    while (m_held.size() > 1 && m_held_frames - m_held.front().frames() >= needed) {
        m_held_frames -= m_held.front().frames();
        const Flow flow = push(*this, m_held.front());
        m_held.pop_front();
        if (flow != Flow::Ok)
            return flow;
    }
    return Flow::Ok;
}

void TailFadeFilter::finish()
{
    pelmo::ScopedLock guard(lock());
    if (m_held.empty())
        return;
    const int64_t length = std::min(fade_frames(m_seconds, m_held.back().rate), m_held_frames);
    // Frame i of the fade (0 .. length-1) keeps (length-1-i)/length of its
    // level, so the last frame is silent.
    int64_t index = length - m_held_frames; // negative before the fade begins
    for (Chunk& chunk : m_held) {
        const int32_t frames = chunk.frames();
        const int bits = chunk.bits;
        if (index + frames <= 0 || (bits != 8 && bits != 16)) {
            index += frames;
            continue;
        }
        uint8_t* frame = chunk.writable();
        const int per_frame = chunk.bytes_per_frame();
        for (int32_t i = 0; i < frames; ++i, ++index, frame += per_frame) {
            if (index >= 0)
                scale_frame(frame, chunk.channels, bits, length - 1 - index, length);
        }
    }
    while (!m_held.empty()) {
        push(*this, m_held.front());
        m_held.pop_front();
    }
    m_held_frames = 0;
}

}
