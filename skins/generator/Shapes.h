#pragma once
// Signed-distance shapes in design units (negative inside), and the few
// ways of combining them that the skin art needs.

#include "Raster.h"

#include <vector>

namespace skinart {

Shape rounded_box(double x, double y, double w, double h, double radius);
Shape circle(double cx, double cy, double r);
// A band `width` wide centred on the circle of radius r.
Shape ring(double cx, double cy, double r, double width);
// A segment with round ends, `width` across.
Shape capsule(Vec a, Vec b, double width);
// A closed polygon (any simple one), corners sharp.
Shape polygon(std::vector<Vec> points);
// A polyline of capsules: strokes such as a check mark or a chevron.
Shape stroke(const std::vector<Vec>& points, double width);

Shape unite(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape intersect(Shape a, Shape b);
// The band just inside the outline of `shape`, `width` deep (a focus ring).
Shape inner_band(Shape shape, double width);
// The shape grown (positive) or shrunk (negative) by `amount`.
Shape grown(Shape shape, double amount);

}
