#pragma once
// Where the nine parts of a picture go: four corners copied one to one,
// four edges and a middle stretched or tiled between them. Borders that do
// not fit the destination are shrunk, half from each side.

#include <array>

#include "pelmo/platform/draw/Geometry.h"

namespace pelmo {

struct PicturePart {
    enum Kind { Corner, Edge, Middle };
    Kind kind { Corner };
    platform::Rect dest; // logical coordinates
    platform::Point source; // image pixels
    platform::Size source_size; // image pixels
};

struct NinePartLayout {
    std::array<PicturePart, 9> parts {};
    int count { 0 };
};

// Shrinks the two borders of one axis so that they fit `extent`: the excess
// e is taken e / 2 from the first and (e + 1) / 2 from the second; a border
// that would turn negative becomes 0 and the other one takes its shortfall.
void fit_borders(int& first, int& second, int extent);

// The parts to draw for `dest` (non-empty) and the picture's points, in
// drawing order: corners, then left, right, top and bottom edges, then the
// middle. Parts or sources with a side <= 0 are left out.
NinePartLayout layout_nine_parts(const platform::Rect& dest, platform::Point p1, platform::Point p2,
    platform::Point p3, platform::Point p4);

}
