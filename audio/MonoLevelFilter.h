#pragma once
// Mixes 8- or 16-bit PCM of any channel count to 16-bit mono, remembers the
// loudest mono frame it has seen (as an exact fraction of full scale) and,
// once a gain is set, scales every frame by it. The conversion job runs it
// twice over one range: first to measure, then to raise the level.

#include "audio/TransformFilter.h"

#include <cstdint>

namespace tonaro {

// numerator / denominator; a denominator of 0 means "none yet".
struct LevelFraction {
    int32_t numerator { 0 };
    int32_t denominator { 0 };
};

class MonoLevelFilter : public TransformFilter {
public:
    // The loudest level seen so far: the mono frame's sum over
    // (channels * 32767) when positive, over (channels * -32768) when
    // negative. 0/0 until a non-zero frame arrives.
    LevelFraction peak() const { return m_peak; }
    LevelFraction gain() const { return m_gain; }
    // A denominator of 0 switches the gain off.
    void set_gain(LevelFraction gain) { m_gain = gain; }
    // Offers the chunk's frames to the peak, exactly as transform() does,
    // without making the mono output (the first pass needs only the peak).
    void measure(const Chunk& input);

    // The gain that lifts `peak` to three quarters of full scale, or none
    // (0/0) when the peak is already there or above, or when nothing but
    // silence was seen. The level is never lowered.
    static LevelFraction gain_for_peak(LevelFraction peak);

    // a > b as exact fractions (64-bit cross products, either sign of
    // denominator); a fraction with denominator 0 counts as 0.
    static bool greater(LevelFraction a, LevelFraction b);

protected:
    Chunk transform(const Chunk& input) override;

private:
    LevelFraction m_peak;
    LevelFraction m_gain;
};

}
