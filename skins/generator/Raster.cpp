/*
 * Holds an image of design_width × scale by design_height × scale device pixels, with
 * premultiplied floating-point colour, and paints signed-distance shapes into it with source-over
 * blending. fill maps each device pixel centre back to design units, less the offset from
 * set_offset, and samples the shape's distance there to get its coverage. colour_at and alpha_at
 * then read a pixel back as straight 8-bit colour and alpha.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>

namespace skinart {

Raster::Raster(int design_width, int design_height, int scale)
    : m_scale(scale)
    , m_width(design_width * scale)
    , m_height(design_height * scale)
    , m_pixels(size_t(m_width) * size_t(m_height))
{
}

Raster::Raster(int design_width, int design_height, int scale, Rgb backdrop)
    : Raster(design_width, design_height, scale)
{
    // With alpha 1, premultiplied and straight colour are the same, so the backdrop is only scaled
    // to 0..1.
    for (Pixel& p : m_pixels)
        p = { backdrop.r / 255.0, backdrop.g / 255.0, backdrop.b / 255.0, 1.0 };
}

void Raster::fill(const Shape& shape, Rgb colour, double opacity)
{
    const double s = m_scale;
    // The box in device pixels, one pixel wider for the soft edge.
    const int px0 = std::max(0, int(std::floor((shape.x0 + m_dx) * s)) - 1);
    const int py0 = std::max(0, int(std::floor((shape.y0 + m_dy) * s)) - 1);
    // The max and min clamps keep the loops inside the pixel vector even when a shape's box is far
    // larger than the raster.
    const int px1 = std::min(m_width, int(std::ceil((shape.x1 + m_dx) * s)) + 1);
    const int py1 = std::min(m_height, int(std::ceil((shape.y1 + m_dy) * s)) + 1);
    const double cr = colour.r / 255.0, cg = colour.g / 255.0, cb = colour.b / 255.0;
    for (int y = py0; y < py1; ++y) {
        for (int x = px0; x < px1; ++x) {
            // Coverage of the pixel from the distance at its centre, in pixels.
            Vec at { (x + 0.5) / s - m_dx, (y + 0.5) / s - m_dy };
            // The distance is in design units, so it is multiplied by the scale to get device
            // pixels.
            double d = shape.distance(at) * s;
            // Coverage ramps linearly across one device pixel: d = 0 on the outline gives 0.5, d ≤
            // −0.5 gives 1 and d ≥ 0.5 gives 0.
            double coverage = std::clamp(0.5 - d, 0.0, 1.0) * opacity;
            if (coverage <= 0)
                continue;
            Pixel& p = m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
            // Source over with a premultiplied source: the colour counts by coverage and the old
            // value keeps the rest.
            p.r = cr * coverage + p.r * (1 - coverage);
            p.g = cg * coverage + p.g * (1 - coverage);
            p.b = cb * coverage + p.b * (1 - coverage);
            p.a = coverage + p.a * (1 - coverage);
        }
    }
}

Rgb Raster::colour_at(int x, int y) const
{
    const Pixel& p = m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
    if (p.a <= 0)
        return {};
    // Divides by alpha to undo the premultiplication, for example r 0.25 at a 0.5 gives 0.5, which
    // becomes 128.
    auto channel = [&](double v) { return uint8_t(std::lround(std::clamp(v / p.a, 0.0, 1.0) * 255)); };
    return { channel(p.r), channel(p.g), channel(p.b) };
}

uint8_t Raster::alpha_at(int x, int y) const
{
    return uint8_t(
        std::lround(std::clamp(m_pixels[size_t(y) * size_t(m_width) + size_t(x)].a, 0.0, 1.0) * 255));
}

bool Raster::is_opaque() const
{
    // The tolerance allows for rounding that builds up over repeated partial blends.
    return std::all_of(m_pixels.begin(), m_pixels.end(), [](const Pixel& p) { return p.a >= 1.0 - 1e-9; });
}

}
