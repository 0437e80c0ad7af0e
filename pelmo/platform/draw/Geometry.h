#pragma once
// Plain geometry of the device layer: points, sizes and rectangles in pixels.
// A rectangle is half-open like the platform's: it covers left <= x < right
// and top <= y < bottom.

#include <algorithm>

namespace pelmo::platform {

struct Point {
    int x { 0 };
    int y { 0 };
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width { 0 };
    int height { 0 };
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int left { 0 };
    int top { 0 };
    int right { 0 };
    int bottom { 0 };

    static constexpr Rect from_size(Point position, Size size)
    {
        return { position.x, position.y, position.x + size.width, position.y + size.height };
    }
    constexpr int width() const { return right - left; }
    constexpr int height() const { return bottom - top; }
    constexpr bool is_empty() const { return right <= left || bottom <= top; }
    constexpr bool contains(Point p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr Rect offset(int dx, int dy) const { return { left + dx, top + dy, right + dx, bottom + dy }; }
    // The common part; an empty rectangle (all zero) when they do not meet.
    constexpr Rect intersect(const Rect& o) const
    {
        Rect r { std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom) };
        return r.is_empty() ? Rect {} : r;
    }
    // The smallest rectangle holding both; an empty side is ignored.
    constexpr Rect unite(const Rect& o) const
    {
        if (is_empty())
            return o;
        if (o.is_empty())
            return *this;
        return { std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom) };
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}
