/*
 * Compares level fractions exactly and derives the gain that lifts a measured peak to three
 * quarters of full scale. It also builds the filter for a mode and folds each chunk's extremes
 * into the running peak.
 */
#include "audio/LevelFilter.h"

#include "audio/MonoLevelFilter.h"
#include "audio/StereoLevelFilter.h"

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

bool LevelFilter::greater(LevelFraction a, LevelFraction b)
{
    // A zero denominator reads as 0/1, so an unset fraction compares as zero.
    int64_t an = a.denominator ? a.numerator : 0, ad = a.denominator ? a.denominator : 1;
    int64_t bn = b.denominator ? b.numerator : 0, bd = b.denominator ? b.denominator : 1;
    normalise(an, ad);
    normalise(bn, bd);
    return an * bd > bn * ad;
}

LevelFraction LevelFilter::gain_for_peak(LevelFraction peak)
{
    if (peak.denominator == 0 || peak.numerator == 0)
        return {};
    if (!greater({ 3, 4 }, peak))
        return {};
    // The gain is three quarters divided by the peak: a peak of 3/8 gives 24/12, which doubles the
    // level.
    return { 3 * peak.denominator, 4 * peak.numerator };
}

std::unique_ptr<LevelFilter> LevelFilter::create(LevelMode mode)
{
    if (mode == LevelMode::KeepChannels)
        return std::make_unique<StereoLevelFilter>();
    return std::make_unique<MonoLevelFilter>();
}

void LevelFilter::offer(const ChunkExtremes& extremes, int32_t positive_scale, int32_t negative_scale)
{
    auto offer_one = [&](int64_t v) {
        LevelFraction level { static_cast<int32_t>(v), v >= 0 ? positive_scale : negative_scale };
        // Strict comparison keeps the earlier of two equally loud levels, which is why the
        // extremes are offered in frame order.
        if (m_peak.denominator == 0 || greater(level, m_peak))
            m_peak = level;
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
