/*
 * Paints a NinePartLayout onto a device context, one layer after another for each part.
 * paint_parts copies corners one to one. Edges and middles whose source is a single colour in
 * every layer are filled as solid rectangles. Other parts are stretched with stretch_blt or tiled
 * with bit_blt, and tiling skips tiles outside the drawable area.
 */
#include "pelmo/skin/PicturePainter.h"

#include <algorithm>
#include <optional>

namespace pelmo {

using platform::Bitmap;
using platform::Color;
using platform::DeviceContext;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// The one colour of a source block, if all its pixels are equal and inside.
std::optional<Color> uniform_colour(const DeviceContext& source, Point at, Size size)
{
    const Bitmap* bitmap = source.target();
    const Point o = source.origin();
    const int x0 = at.x + o.x, y0 = at.y + o.y;
    // Checking the two opposite corners is enough: if both are inside the bitmap, the whole block
    // is.
    if (!bitmap || !bitmap->contains(x0, y0) || !bitmap->contains(x0 + size.width - 1, y0 + size.height - 1))
        return std::nullopt;
    const Color first = bitmap->at(x0, y0);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            if (bitmap->at(x0 + x, y0 + y) != first)
                return std::nullopt;
    return first;
}

bool paint_solid(DeviceContext& dc, const PicturePart& part, std::span<const PaintLayer> layers)
{
    std::array<Color, 4> colours {};
    // Only up to four layers can be filled solid; more layers fall back to copying.
    if (layers.size() > colours.size())
        return false;
    // Every layer is checked before anything is painted, so a part that is uniform in only some
    // layers is never half-filled.
    for (size_t i = 0; i < layers.size(); ++i) {
        auto colour = uniform_colour(*layers[i].source, part.source, part.source_size);
        if (!colour)
            return false;
        colours[i] = *colour;
    }
    for (size_t i = 0; i < layers.size(); ++i)
        platform::combine_rect(dc, part.dest, colours[i], layers[i].op);
    return true;
}

void copy_block(DeviceContext& dc, Rect to, Point from, std::span<const PaintLayer> layers)
{
    for (const auto& layer : layers)
        platform::bit_blt(dc, to.left, to.top, to.width(), to.height(), *layer.source, from.x, from.y,
            layer.op);
}

void paint_tiled(DeviceContext& dc, const PicturePart& part, std::span<const PaintLayer> layers)
{
    // Only tiles that meet the drawable area are drawn.
    const Point o = dc.origin();
    // The drawable area is in target pixels; subtracting the origin brings it into the logical
    // space of part.dest.
    const Rect visible = dc.drawable_area().offset(-o.x, -o.y).intersect(part.dest);
    if (visible.is_empty())
        return;
    const Size tile = part.source_size;
    // Tiles left of or above the visible area are skipped whole. Example: dest.left 0,
    // visible.left 25, tile width 10 gives first column 2, so x starts at 20.
    const int first_column = (visible.left - part.dest.left) / tile.width;
    const int first_row = (visible.top - part.dest.top) / tile.height;
    for (int y = part.dest.top + first_row * tile.height; y < visible.bottom; y += tile.height) {
        // The last row and column are cut to dest, so tiles never draw past the part.
        const int height = std::min(tile.height, part.dest.bottom - y);
        for (int x = part.dest.left + first_column * tile.width; x < visible.right; x += tile.width) {
            const int width = std::min(tile.width, part.dest.right - x);
            copy_block(dc, Rect { x, y, x + width, y + height }, part.source, layers);
        }
    }
}

}

void paint_parts(DeviceContext& dc, const NinePartLayout& layout, std::span<const PaintLayer> layers,
    bool stretch, int scale)
{
    for (int i = 0; i < layout.count; ++i) {
        const PicturePart& part = layout.parts[size_t(i)];
        if (part.kind == PicturePart::Corner) {
            copy_block(dc, part.dest, part.source, layers);
            continue;
        }
        // The solid fill applies only when the source is exactly scale x scale pixels; otherwise
        // the part is copied as usual.
        if (part.source_size == Size { scale, scale } && paint_solid(dc, part, layers))
            continue;
        if (stretch) {
            for (const auto& layer : layers)
                platform::stretch_blt(dc, part.dest.left, part.dest.top, part.dest.width(),
                    part.dest.height(), *layer.source, part.source.x, part.source.y, part.source_size.width,
                    part.source_size.height, layer.op);
        } else {
            paint_tiled(dc, part, layers);
        }
    }
}

}
