// Bit-block and stretch transfers, fills, lines and pixels on 32-bit bitmaps.

#include <cstdlib>
#include <cstring>
#include <vector>

#include "pelmo/platform/draw/Drawing.h"

namespace pelmo::platform {

namespace {

// One raster operation applied to a run of pixels.
template <RasterOp Op> void combine_run(uint32_t* dest, const uint32_t* source, int count)
{
    // memmove accepts overlapping ranges within a run.
    if constexpr (Op == SRCCOPY) {
        std::memmove(dest, source, size_t(count) * sizeof(uint32_t));
    } else {
        // The last branch handles SRCINVERT; callers check known_op first, so only the four known
        // operations get here.
        for (int i = 0; i < count; ++i) {
            if constexpr (Op == SRCPAINT)
                dest[i] |= source[i];
            else if constexpr (Op == SRCAND)
                dest[i] &= source[i];
            else
                dest[i] ^= source[i];
        }
    }
}

void combine(RasterOp op, uint32_t* dest, const uint32_t* source, int count)
{
    // An operation outside the four does nothing here; the blit entry points have already refused
    // it through known_op.
    switch (op) {
    case SRCCOPY:
        combine_run<SRCCOPY>(dest, source, count);
        break;
    case SRCPAINT:
        combine_run<SRCPAINT>(dest, source, count);
        break;
    case SRCAND:
        combine_run<SRCAND>(dest, source, count);
        break;
    case SRCINVERT:
        combine_run<SRCINVERT>(dest, source, count);
        break;
    }
}

bool known_op(RasterOp op) { return op == SRCCOPY || op == SRCPAINT || op == SRCAND || op == SRCINVERT; }

// Whether two bitmaps are the same pixels: a transfer within one bitmap then
// goes through scratch rows so that overlapping parts read the originals.
bool same_pixels(const Bitmap& a, const Bitmap& b)
{
    // Two bitmaps count as the same pixels when their row 0 has the same address.
    return a.is_valid() && b.is_valid() && a.row(0) == b.row(0);
}

bool blit_device(DeviceContext& dest, Rect target, const Bitmap& source, Point source_at, RasterOp op)
{
    if (!source.is_valid() || !known_op(op) || target.is_empty())
        return false;
    // Destination pixel (x, y) reads source pixel (x + dx, y + dy). For example, target.left 10
    // with source_at.x 3 gives dx = -7, so destination x 10 reads source x 3.
    const int dx = source_at.x - target.left;
    const int dy = source_at.y - target.top;
    Rect source_bounds { 0, 0, source.width(), source.height() };
    // The source bounds are moved into destination space, so after clipping every source read
    // stays inside the source; with source width 5 and dx -7 they cover destination x 7 to 11.
    Rect area = target.intersect(dest.drawable_area()).intersect(source_bounds.offset(-dx, -dy));
    if (area.is_empty())
        return true;
    Bitmap& out = *dest.target();
    const int count = area.width();
    if (same_pixels(out, source)) {
        // Rows in an order that never overwrites a row before it is read.
        std::vector<uint32_t> scratch(static_cast<size_t>(count));
        // When dy >= 0, row y reads row y + dy, which is at or below it, so going top-down never
        // overwrites a row before it is read. When dy < 0, the loop goes bottom-up for the same
        // reason.
        const bool downward = dy >= 0;
        for (int i = 0; i < area.height(); ++i) {
            int y = downward ? area.top + i : area.bottom - 1 - i;
            // Copying the source row into scratch first lets combine read the original pixels even
            // when the source and destination spans share a row (dy 0, dx not 0).
            std::memcpy(scratch.data(), source.row(y + dy) + area.left + dx,
                size_t(count) * sizeof(uint32_t));
            combine(op, out.row(y) + area.left, scratch.data(), count);
        }
        return true;
    }
    // Separate bitmaps need no ordering, so each row is combined straight from the source.
    for (int y = area.top; y < area.bottom; ++y)
        combine(op, out.row(y) + area.left, source.row(y + dy) + area.left + dx, count);
    return true;
}

// For each destination index from `first` to `first + count` of a span
// `span` long, the source index picked from `source_count` pixels starting
// at `source_start`: sampled at pixel centres, then held inside [0, limit).
std::vector<int> nearest_map(int first, int count, int span, int source_start, int source_count, int limit)
{
    std::vector<int> map(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Maps the centre of destination pixel first + i into the source and rounds down. With
        // span 4, source_count 2 and first 0, it gives 0, 0, 1, 1, so each source pixel is
        // doubled. Because first is the offset into the whole target, a clipped part samples
        // exactly as it would unclipped.
        long long offset = ((2LL * (first + i) + 1) * source_count) / (2LL * span);
        long long s = source_start + offset;
        // Clamping lets a source rectangle that starts before the bitmap or runs past its edge
        // repeat the edge pixels instead of reading outside.
        map[size_t(i)] = int(s < 0 ? 0 : (s >= limit ? limit - 1 : s));
    }
    return map;
}

template <RasterOp Op>
void stretch_rows(Bitmap& out, const Rect& area, const Bitmap& source, const std::vector<int>& xs,
    const std::vector<int>& ys)
{
    const int count = area.width();
    for (int y = area.top; y < area.bottom; ++y) {
        // ys is indexed by the row's offset inside area, and xs by the column's offset.
        const uint32_t* in = source.row(ys[size_t(y - area.top)]);
        uint32_t* row = out.row(y) + area.left;
        for (int i = 0; i < count; ++i) {
            uint32_t s = in[xs[size_t(i)]];
            if constexpr (Op == SRCCOPY)
                row[i] = s;
            else if constexpr (Op == SRCPAINT)
                row[i] |= s;
            else if constexpr (Op == SRCAND)
                row[i] &= s;
            else
                row[i] ^= s;
        }
    }
}

}

bool bit_blt(DeviceContext& dest, int x, int y, int width, int height, const Bitmap& source, int sx, int sy,
    RasterOp op)
{
    // A rectangle with no size is refused (false), unlike a rectangle that only falls outside the
    // drawable area.
    if (width <= 0 || height <= 0)
        return false;
    // Destination coordinates are logical and become bitmap coordinates by adding the origin; the
    // source is a plain bitmap, so sx and sy are used as given.
    Point o = dest.origin();
    return blit_device(dest, Rect { x + o.x, y + o.y, x + o.x + width, y + o.y + height }, source, { sx, sy },
        op);
}

bool bit_blt(DeviceContext& dest, int x, int y, int width, int height, const DeviceContext& source, int sx,
    int sy, RasterOp op)
{
    if (!source.target())
        return false;
    Point so = source.origin();
    // The source context's origin is added, so both sides take logical coordinates.
    return bit_blt(dest, x, y, width, height, *source.target(), sx + so.x, sy + so.y, op);
}

bool stretch_blt(DeviceContext& dest, int x, int y, int width, int height, const Bitmap& source, int sx,
    int sy, int source_width, int source_height, RasterOp op)
{
    if (width <= 0 || height <= 0 || source_width <= 0 || source_height <= 0 || !source.is_valid()
        || !known_op(op))
        return false;
    // Same-size stretches go through bit_blt, which deals with overlap row by row without cloning.
    if (width == source_width && height == source_height)
        return bit_blt(dest, x, y, width, height, source, sx, sy, op);
    Point o = dest.origin();
    Rect target { x + o.x, y + o.y, x + o.x + width, y + o.y + height };
    Rect area = target.intersect(dest.drawable_area());
    if (area.is_empty())
        return true;
    Bitmap scratch;
    const Bitmap* from = &source;
    // A stretch within one bitmap can sample any source row, so it reads from a full clone; if the
    // clone cannot be allocated, it returns false.
    if (same_pixels(*dest.target(), source)) {
        scratch = source.clone();
        if (!scratch.is_valid())
            return false;
        from = &scratch;
    }
    // The first argument is how far clipping cut into the target, and the limit is the source
    // bitmap's real width, which the clamp in nearest_map keeps reads inside.
    auto xs = nearest_map(area.left - target.left, area.width(), width, sx, source_width, source.width());
    auto ys = nearest_map(area.top - target.top, area.height(), height, sy, source_height, source.height());
    Bitmap& out = *dest.target();
    switch (op) {
    case SRCCOPY:
        stretch_rows<SRCCOPY>(out, area, *from, xs, ys);
        break;
    case SRCPAINT:
        stretch_rows<SRCPAINT>(out, area, *from, xs, ys);
        break;
    case SRCAND:
        stretch_rows<SRCAND>(out, area, *from, xs, ys);
        break;
    case SRCINVERT:
        stretch_rows<SRCINVERT>(out, area, *from, xs, ys);
        break;
    }
    return true;
}

bool stretch_blt(DeviceContext& dest, int x, int y, int width, int height, const DeviceContext& source,
    int sx, int sy, int source_width, int source_height, RasterOp op)
{
    if (!source.target())
        return false;
    Point so = source.origin();
    return stretch_blt(dest, x, y, width, height, *source.target(), sx + so.x, sy + so.y, source_width,
        source_height, op);
}

void fill_rect(DeviceContext& dc, const Rect& rect, Color color)
{
    Point o = dc.origin();
    // The rectangle is in logical coordinates: it is shifted by the origin and then clipped, and
    // the colour's alpha byte is written as given.
    Rect area = rect.offset(o.x, o.y).intersect(dc.drawable_area());
    if (area.is_empty())
        return;
    const Color value = color;
    Bitmap& out = *dc.target();
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* row = out.row(y) + area.left;
        for (int i = 0; i < area.width(); ++i)
            row[i] = value;
    }
}

void combine_rect(DeviceContext& dc, const Rect& rect, Color color, RasterOp op)
{
    // Copying a solid colour is the same as filling with it.
    if (op == SRCCOPY) {
        fill_rect(dc, rect, color);
        return;
    }
    Point o = dc.origin();
    Rect area = rect.offset(o.x, o.y).intersect(dc.drawable_area());
    // With no return value, an unknown operation simply draws nothing.
    if (area.is_empty() || !known_op(op))
        return;
    Bitmap& out = *dc.target();
    for (int y = area.top; y < area.bottom; ++y) {
        uint32_t* row = out.row(y) + area.left;
        for (int i = 0; i < area.width(); ++i) {
            if (op == SRCPAINT)
                row[i] |= color;
            else if (op == SRCAND)
                row[i] &= color;
            else
                row[i] ^= color;
        }
    }
}

void draw_line(DeviceContext& dc, Point from, Point to, Color color)
{
    Rect area = dc.drawable_area();
    // The end point is never drawn, so a line from a point to itself draws nothing.
    if (area.is_empty() || from == to)
        return;
    Point o = dc.origin();
    const Color value = color;
    Bitmap& out = *dc.target();
    // Horizontal and vertical lines, the common case, as runs.
    if (from.y == to.y || from.x == to.x) {
        // Both run forms leave out the end point. From x 2 to x 5 the run is {2, 5}, covering 2 to
        // 4; from x 5 to x 2 it is {3, 6}, covering 3 to 5. fill_rect adds the origin, so the run
        // stays in logical coordinates.
        Rect run = from.y == to.y
            ? Rect { std::min(from.x, to.x + 1), from.y, std::max(from.x + 1, to.x), from.y + 1 }
            : Rect { from.x, std::min(from.y, to.y + 1), from.x + 1, std::max(from.y + 1, to.y) };
        fill_rect(dc, run, value);
        return;
    }
    // Bresenham, stopping before the end point.
    int x = from.x, y = from.y;
    const int dx = std::abs(to.x - from.x), sx = from.x < to.x ? 1 : -1;
    const int dy = -std::abs(to.y - from.y), sy = from.y < to.y ? 1 : -1;
    // error = dx + dy, with dy negative, decides whether each step moves x, y or both. From (0,0)
    // to (3,1): dx 3, dy -1 and error 2 plot (0,0), (1,0) and (2,1), then stop at (3,1).
    int error = dx + dy;
    while (x != to.x || y != to.y) {
        // Each pixel is shifted by the origin and checked on its own, so a line that is partly
        // outside is clipped pixel by pixel.
        if (area.contains({ x + o.x, y + o.y }))
            out.at(x + o.x, y + o.y) = value;
        int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

std::optional<Color> get_pixel(const DeviceContext& dc, int x, int y)
{
    Point o = dc.origin();
    // Outside the drawable area this gives no value instead of reading; set_pixel below ignores
    // such points.
    if (!dc.drawable_area().contains({ x + o.x, y + o.y }))
        return std::nullopt;
    return dc.target()->at(x + o.x, y + o.y);
}

void set_pixel(DeviceContext& dc, int x, int y, Color color)
{
    Point o = dc.origin();
    if (dc.drawable_area().contains({ x + o.x, y + o.y }))
        dc.target()->at(x + o.x, y + o.y) = color;
}

}
