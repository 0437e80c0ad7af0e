#pragma once
// A small raster for drawing skin art: shapes given as signed distances
// (negative inside) in design units, painted anti-aliased at a scale of 1
// or 2 device pixels per design unit. Colours are kept premultiplied in
// floating point and handed out as 8-bit straight RGB plus alpha.

#include "Colour.h"

#include <functional>
#include <vector>

namespace skinart {

struct Vec {
    double x { 0 }, y { 0 };
};

// A signed distance field with the box (design units) outside which it
// paints nothing, so that painting visits only that box.
struct Shape {
    std::function<double(Vec)> distance;
    double x0 { -1e9 }, y0 { -1e9 }, x1 { 1e9 }, y1 { 1e9 };
};

class Raster {
public:
    // Transparent, or filled with an opaque backdrop.
    Raster(int design_width, int design_height, int scale);
    Raster(int design_width, int design_height, int scale, Rgb backdrop);

    int scale() const { return m_scale; }
    int width() const { return m_width; } // device pixels
    int height() const { return m_height; }

    // Paints the shape in `colour` at `opacity`, source over.
    void fill(const Shape& shape, Rgb colour, double opacity = 1.0);
    // Everything painted afterwards lands `dy` design units lower.
    void set_offset(double dx, double dy)
    {
        m_dx = dx;
        m_dy = dy;
    }

    // Straight colour (0 where transparent) and alpha of one device pixel.
    Rgb colour_at(int x, int y) const;
    uint8_t alpha_at(int x, int y) const;
    bool is_opaque() const;

private:
    struct Pixel {
        double r { 0 }, g { 0 }, b { 0 }, a { 0 };
    };
    int m_scale { 1 };
    int m_width { 0 }, m_height { 0 };
    double m_dx { 0 }, m_dy { 0 };
    std::vector<Pixel> m_pixels;
};

}
