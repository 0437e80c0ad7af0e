/*
 * Works out where each of a picture's nine parts lands inside a destination rectangle and which
 * image rectangle feeds it. layout_nine_parts first shrinks the border sizes with fit_borders so
 * that opposite corners never overlap. It then emits up to nine parts, in order, into a fixed
 * array and skips any part whose destination or source has no area.
 */
#include "pelmo/skin/NinePartLayout.h"

namespace pelmo {

using platform::Point;
using platform::Rect;
using platform::Size;

void fit_borders(int& first, int& second, int extent)
{
    // Example: first 10, second 7, extent 12 gives an excess of 5. first loses 5 / 2 = 2 and
    // becomes 8, second loses 3 and becomes 4, and 8 + 4 = 12.
    const int excess = first + second - extent;
    if (excess <= 0)
        return;
    first -= excess / 2;
    second -= (excess + 1) / 2;
    // Example: first 1, second 9, extent 4 gives an excess of 6, so first becomes -2 and second
    // becomes 6. The shortfall moves over: second becomes 4 and first becomes 0, and the sum still
    // matches extent.
    if (first < 0) {
        second += first;
        first = 0;
    }
    if (second < 0) {
        first += second;
        second = 0;
    }
}

NinePartLayout layout_nine_parts(const Rect& dest, Point p1, Point p2, Point p3, Point p4)
{
    NinePartLayout layout;
    int left = p2.x - p1.x, right = p4.x - p3.x;
    int top = p2.y - p1.y, bottom = p4.y - p3.y;
    fit_borders(left, right, dest.width());
    fit_borders(top, bottom, dest.height());
    const int x0 = dest.left, y0 = dest.top, x1 = dest.right, y1 = dest.bottom;
    // After fit_borders the borders sum to at most the extent for a non-empty dest, so the middle
    // sizes are never negative; a zero middle is dropped by add.
    const int middle_width = dest.width() - left - right;
    const int middle_height = dest.height() - top - bottom;
    const Size middle_source { p3.x - p2.x, p3.y - p2.y };

    auto add = [&](PicturePart::Kind kind, Rect to, Point from, Size from_size) {
        if (to.width() <= 0 || to.height() <= 0 || from_size.width <= 0 || from_size.height <= 0)
            return;
        // There are exactly nine add calls, so count never passes the array's size.
        layout.parts[size_t(layout.count++)] = PicturePart { kind, to, from, from_size };
    };
    auto at = [](int x, int y, int w, int h) { return Rect { x, y, x + w, y + h }; };

    add(PicturePart::Corner, at(x0, y0, left, top), { p1.x, p1.y }, { left, top });
    // Both corner sources trim their inner side when a border is shrunk: left corners start at P1,
    // right corners end at P4.
    add(PicturePart::Corner, at(x1 - right, y0, right, top), { p4.x - right, p1.y }, { right, top });
    add(PicturePart::Corner, at(x0, y1 - bottom, left, bottom), { p1.x, p4.y - bottom }, { left, bottom });
    add(PicturePart::Corner, at(x1 - right, y1 - bottom, right, bottom), { p4.x - right, p4.y - bottom },
        { right, bottom });

    add(PicturePart::Edge, at(x0, y0 + top, left, middle_height), { p1.x, p1.y + top },
        { left, middle_source.height });
    add(PicturePart::Edge, at(x1 - right, y0 + top, right, middle_height), { p4.x - right, p1.y + top },
        { right, middle_source.height });
    add(PicturePart::Edge, at(x0 + left, y0, middle_width, top), { p1.x + left, p1.y },
        { middle_source.width, top });
    add(PicturePart::Edge, at(x0 + left, y1 - bottom, middle_width, bottom), { p1.x + left, p4.y - bottom },
        { middle_source.width, bottom });
    add(PicturePart::Middle, at(x0 + left, y0 + top, middle_width, middle_height), p2, middle_source);
    return layout;
}

}
