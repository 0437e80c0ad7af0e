/*
 * Chooses the control to focus for an arrow key by geometry. The control overload turns the
 * candidates into rectangles, blanking the one that is `from`. The rectangle overload scores each
 * candidate with score_towards and keeps the lowest score. Scores use doubled coordinates so that
 * middles stay integral.
 */
#include "pelmo/ui/SpatialFocus.h"

#include "pelmo/ui/Control.h"

#include <algorithm>
#include <cstdlib>

namespace pelmo {

namespace {

using platform::Rect;

bool has_area(const Rect& r) { return r.right > r.left && r.bottom > r.top; }

// Doubled middles keep the arithmetic in integers.
int middle2_x(const Rect& r) { return r.left + r.right; }
int middle2_y(const Rect& r) { return r.top + r.bottom; }

// The gap between two intervals; 0 where they overlap.
int interval_gap(int a_low, int a_high, int b_low, int b_high)
{
    // For example, intervals 0..10 and 15..30 give max(0, 5, -30) = 5, while 0..10 and 5..20
    // overlap and give 0.
    return std::max({ 0, b_low - a_high, a_low - b_high });
}

struct Score {
    long long main { 0 };
    long long tie { 0 };
};

// Whether `to` lies beyond `from` in the direction, and how far.
bool score_towards(const Rect& from, const Rect& to, FocusDirection direction, Score& score)
{
    const bool horizontal = direction == FocusDirection::Left || direction == FocusDirection::Right;
    int along = 0;
    switch (direction) {
    case FocusDirection::Left:
        // A candidate counts only if its middle is at or beyond from's edge: with from.left at
        // 100, a candidate spanning 40..90 has a doubled middle of 130, not above 200, so it
        // qualifies.
        if (middle2_x(to) > 2 * from.left)
            return false;
        along = std::max(0, from.left - to.right);
        break;
    case FocusDirection::Right:
        if (middle2_x(to) < 2 * from.right)
            return false;
        along = std::max(0, to.left - from.right);
        break;
    case FocusDirection::Up:
        if (middle2_y(to) > 2 * from.top)
            return false;
        along = std::max(0, from.top - to.bottom);
        break;
    case FocusDirection::Down:
        if (middle2_y(to) < 2 * from.bottom)
            return false;
        along = std::max(0, to.top - from.bottom);
        break;
    }
    const int sideways = horizontal ? interval_gap(from.top, from.bottom, to.top, to.bottom)
                                    : interval_gap(from.left, from.right, to.left, to.right);
    // Sideways distance weighs three times the distance along: a candidate 10 ahead and 4 aside
    // scores 22, which beats one 0 ahead and 8 aside at 24.
    score.main = along + 3LL * sideways;
    score.tie
        = horizontal ? std::abs(middle2_y(to) - middle2_y(from)) : std::abs(middle2_x(to) - middle2_x(from));
    return true;
}

}

int spatial_neighbour(const std::vector<Rect>& candidates, const Rect& from, FocusDirection direction)
{
    if (!has_area(from))
        return -1;
    int best = -1;
    Score best_score;
    for (size_t i = 0; i < candidates.size(); ++i) {
        Score score;
        if (!has_area(candidates[i]) || !score_towards(from, candidates[i], direction, score))
            continue;
        // Strict comparisons keep the earlier candidate on a full tie.
        if (best < 0 || score.main < best_score.main
            || (score.main == best_score.main && score.tie < best_score.tie)) {
            best = int(i);
            best_score = score;
        }
    }
    return best;
}

Control* spatial_neighbour(const std::vector<Control*>& candidates, const Control& from,
    FocusDirection direction)
{
    std::vector<Rect> rects;
    rects.reserve(candidates.size());
    for (const Control* candidate : candidates)
        rects.push_back(
            candidate == &from ? Rect {} : Rect::from_size(candidate->position(), candidate->size()));
    const int index = spatial_neighbour(rects, Rect::from_size(from.position(), from.size()), direction);
    return index < 0 ? nullptr : candidates[size_t(index)];
}

}
