/*
 * Builds Shape values from signed distance functions in design units, each with a box that
 * Raster::fill uses to limit the pixels it visits. The combinators capture their operands'
 * distance functions in new lambdas, so a combined shape is a tree of closures evaluated at every
 * pixel it paints. Their boxes are combined alongside: unite takes the joined box, intersect takes
 * the overlap, and subtract, inner_band and grown keep or expand the first shape's box.
 */
#include "Shapes.h"

#include <algorithm>
#include <cmath>

namespace skinart {

namespace {

double length(double x, double y) { return std::sqrt(x * x + y * y); }

double segment_distance(Vec p, Vec a, Vec b)
{
    double px = p.x - a.x, py = p.y - a.y, bx = b.x - a.x, by = b.y - a.y;
    double len2 = bx * bx + by * by;
    // h is the projection of p onto the segment, clamped so the nearest point stays between a and
    // b. A zero-length segment is treated as the point a. Example: p (2,1), a (0,0), b (4,0) gives
    // h 0.5 and distance 1.
    double h = len2 > 0 ? std::clamp((px * bx + py * by) / len2, 0.0, 1.0) : 0.0;
    return length(px - bx * h, py - by * h);
}

Shape boxed(std::function<double(Vec)> f, double x0, double y0, double x1, double y1)
{
    return Shape { std::move(f), x0, y0, x1, y1 };
}

}

Shape rounded_box(double x, double y, double w, double h, double radius)
{
    const double cx = x + w / 2, cy = y + h / 2, hx = w / 2, hy = h / 2;
    // The radius is limited to half the shorter side. For example, w 10, h 6 and radius 5 give r
    // 3, a fully rounded end.
    const double r = std::min({ radius, hx, hy });
    return boxed(
        [=](Vec p) {
            // q is p's offset from an inner box shrunk by r. Positive parts give the outside
            // distance and the larger negative part gives the inside depth, and subtracting r then
            // rounds the corners.
            double qx = std::abs(p.x - cx) - hx + r, qy = std::abs(p.y - cy) - hy + r;
            return length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
        },
        x, y, x + w, y + h);
}

Shape circle(double cx, double cy, double r)
{
    return boxed([=](Vec p) { return length(p.x - cx, p.y - cy) - r; }, cx - r, cy - r, cx + r, cy + r);
}

Shape ring(double cx, double cy, double r, double width)
{
    const double outer = r + width / 2;
    // The distance to the centre circle, less half the width, is negative within width/2 of radius
    // r. The box uses the outer radius.
    return boxed([=](Vec p) { return std::abs(length(p.x - cx, p.y - cy) - r) - width / 2; }, cx - outer,
        cy - outer, cx + outer, cy + outer);
}

Shape capsule(Vec a, Vec b, double width)
{
    const double h = width / 2;
    return boxed([=](Vec p) { return segment_distance(p, a, b) - h; }, std::min(a.x, b.x) - h,
        std::min(a.y, b.y) - h, std::max(a.x, b.x) + h, std::max(a.y, b.y) + h);
}

Shape polygon(std::vector<Vec> v)
{
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const Vec& p : v) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return boxed(
        [v = std::move(v)](Vec p) {
            // Distance to the nearest edge, negative when an even-odd ray
            // test finds the point inside.
            double d = 1e18;
            bool inside = false;
            // j trails i, so each pair (v[j], v[i]) is one edge, including the closing edge from
            // the last vertex to the first.
            for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
                d = std::min(d, segment_distance(p, v[j], v[i]));
                // The first test requires the edge to straddle p.y, so the division below never
                // divides by a zero height.
                if ((v[i].y > p.y) != (v[j].y > p.y)
                    && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
                    inside = !inside;
            }
            return inside ? -d : d;
        },
        x0, y0, x1, y1);
}

Shape stroke(const std::vector<Vec>& points, double width)
{
    // Each segment becomes a capsule, and unite joins them so joints are round. At least two
    // points are needed.
    Shape s = capsule(points[0], points[1], width);
    for (size_t i = 2; i < points.size(); ++i)
        s = unite(s, capsule(points[i - 1], points[i], width));
    return s;
}

Shape unite(Shape a, Shape b)
{
    return boxed([a = a.distance, b = b.distance](Vec p) { return std::min(a(p), b(p)); },
        std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1));
}

Shape subtract(Shape a, Shape b)
{
    // Removing b cannot extend a, so a's box still bounds the result.
    return boxed([a = a.distance, b = b.distance](Vec p) { return std::max(a(p), -b(p)); }, a.x0, a.y0, a.x1,
        a.y1);
}

Shape intersect(Shape a, Shape b)
{
    return boxed([a = a.distance, b = b.distance](Vec p) { return std::max(a(p), b(p)); },
        std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1));
}

Shape inner_band(Shape shape, double width)
{
    return boxed(
        [d = shape.distance, width](Vec p) {
            double v = d(p);
            // The band is inside the shape and no deeper than width. With width 2, depth 1 gives
            // max(−1, −1) = −1, which is inside, and depth 3 gives max(−3, 1) = 1, which is
            // outside.
            return std::max(v, -v - width);
        },
        shape.x0, shape.y0, shape.x1, shape.y1);
}

Shape grown(Shape shape, double amount)
{
    // A negative amount shrinks both the shape and its box.
    return boxed([d = shape.distance, amount](Vec p) { return d(p) - amount; }, shape.x0 - amount,
        shape.y0 - amount, shape.x1 + amount, shape.y1 + amount);
}

}
