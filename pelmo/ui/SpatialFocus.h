#pragma once
// Moving the focus with the arrow keys as the controls lie on the screen:
// the neighbour in the direction of the key, not the next in tab order.
// Two buttons side by side answer Left and Right; a row above a full-width
// button answers Down from either of its halves.

#include "pelmo/platform/draw/Geometry.h"

#include <vector>

namespace pelmo {

class Control;

enum class FocusDirection { Left, Right, Up, Down };

// The candidate nearest to `from` in the direction: one whose middle lies
// beyond `from`'s edge on that side, scored by the gap along the direction
// and, three times as much, the sideways gap (0 where the two overlap
// sideways); a tie goes to the sideways nearer middle, then to the earlier
// candidate. Null when none lies that way, or when `from` has no area.
Control* spatial_neighbour(const std::vector<Control*>& candidates, const Control& from,
    FocusDirection direction);

// The same on rectangles (the index of the chosen one, or -1), for callers
// and tests without controls.
int spatial_neighbour(const std::vector<platform::Rect>& candidates, const platform::Rect& from,
    FocusDirection direction);

}
