#pragma once
// What the conversion job's two passes need of a level filter: the first
// pass offers the range's PCM to measure() and reads the loudest level as an
// exact fraction of full scale; the second sets the gain that lifts it to
// three quarters of full scale and lets every chunk through transform().
// MonoLevelFilter mixes to mono and measures the mono frame (the MP3 ring
// tone); StereoLevelFilter keeps one or two channels and measures the
// loudest sample of any channel, so every channel gets the same gain.
// A filter is used by one thread at a time (the job's, or one part's of a
// long first pass).

#include "audio/TransformFilter.h"

#include <cstdint>
#include <memory>

namespace tonaro {

// numerator / denominator; a denominator of 0 means "none yet".
struct LevelFraction {
    int32_t numerator { 0 };
    int32_t denominator { 0 };
};

// How the level is measured and what comes out.
enum class LevelMode {
    MonoMix, // 16-bit mono; the peak is the loudest mono frame
    KeepChannels, // 16-bit, one or two channels as they came; the peak is the loudest sample
};

class LevelFilter : public TransformFilter {
public:
    // The loudest level seen so far, 0/0 until a non-zero frame arrives.
    LevelFraction peak() const { return m_peak; }
    LevelFraction gain() const { return m_gain; }
    // A denominator of 0 switches the gain off.
    void set_gain(LevelFraction gain) { m_gain = gain; }
    // Offers the chunk's frames to the peak, exactly as transform() does,
    // without making the output (the first pass needs only the peak).
    virtual void measure(const Chunk& input) = 0;

    // The gain that lifts `peak` to three quarters of full scale, or none
    // (0/0) when the peak is already there or above, or when nothing but
    // silence was seen. The level is never lowered.
    static LevelFraction gain_for_peak(LevelFraction peak);

    // a > b as exact fractions (64-bit cross products, either sign of
    // denominator); a fraction with denominator 0 counts as 0.
    static bool greater(LevelFraction a, LevelFraction b);

    // A filter of the mode.
    static std::unique_ptr<LevelFilter> create(LevelMode mode);

    // v * numerator / denominator, truncated toward zero exactly like the
    // integer expression, without a 64-bit division per sample. Exact in
    // double: |v * numerator| stays far below 2^53, so the product is
    // exact, and the quotient is either an integer (then exact) or at least
    // 1/|denominator| away from one, while its rounding error is below
    // |quotient| * 2^-53.
    static int64_t scale(int64_t v, double numerator, double denominator)
    {
        return static_cast<int64_t>(static_cast<double>(v) * numerator / denominator);
    }

    // The loudest of a chunk's levels, with where each extreme first
    // occurs, so the peak is updated in frame order once per chunk.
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

protected:
    // Offers a chunk's extremes to the peak in the order they came, as
    // fractions of positive_scale and negative_scale (full scale of the
    // measured value); the first non-zero level always replaces 0/0.
    void offer(const ChunkExtremes& extremes, int32_t positive_scale, int32_t negative_scale);

    LevelFraction m_peak;
    LevelFraction m_gain;
};

}
