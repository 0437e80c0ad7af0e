#pragma once
// A linear fade in or out over a window of time measured from the last
// configure() or restart(), on 8- or 16-bit PCM of any channel count. It
// also counts the frames that pass, which tells how much audio has played
// since then (elapsed()).
//
// Fade in: silence up to the window's start, rising inside it, full level
// from its end on. Fade out: full level, falling, silence. The initial
// window (0, 0, fade in) lets everything through unchanged.

#include "audio/TransformFilter.h"

#include <cstdint>

namespace tonaro {

class FadeFilter : public TransformFilter {
public:
    void configure(double start_seconds, double end_seconds, bool fade_in);
    void restart();
    // Seconds of audio that passed since configure or restart; 0 until a
    // chunk with a rate has passed.
    double elapsed();

protected:
    Chunk transform(const Chunk& input) override;

private:
    double m_start { 0 };
    double m_end { 0 };
    bool m_fade_in { true };
    int64_t m_counter { 0 };
    int32_t m_rate { 0 };
};

}
