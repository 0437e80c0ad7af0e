#pragma once
// Drawing through a device context: bit-block and stretch transfers with the
// raster operations the program uses, fills, lines, pixels and text.
// Everything is clipped to the context's drawable area and never touches
// pixels outside the target or reads outside the source.

#include <cstdint>
#include <optional>
#include <string_view>

#include "pelmo/platform/draw/DeviceContext.h"

namespace pelmo::platform {

// Raster operations, with the platform's codes.
enum RasterOp : uint32_t {
    SRCCOPY = 0x00CC0020, // dest = source
    SRCPAINT = 0x00EE0086, // dest = dest OR source
    SRCAND = 0x008800C6, // dest = dest AND source
    SRCINVERT = 0x00660046, // dest = dest XOR source
};

// Copies width x height pixels from (sx, sy) of the source context (its
// target, through its origin) to (x, y). Parts outside the source are left
// alone. False when there is nothing to draw with (no target, bad sizes).
bool bit_blt(DeviceContext& dest, int x, int y, int width, int height, const DeviceContext& source, int sx,
    int sy, RasterOp op);
bool bit_blt(DeviceContext& dest, int x, int y, int width, int height, const Bitmap& source, int sx, int sy,
    RasterOp op);

// Scales the source rectangle onto the destination rectangle, picking the
// nearest source pixel (the platform's colour-on-colour stretching). Source
// pixels outside the source bitmap are taken from its nearest edge.
bool stretch_blt(DeviceContext& dest, int x, int y, int width, int height, const DeviceContext& source,
    int sx, int sy, int source_width, int source_height, RasterOp op);
bool stretch_blt(DeviceContext& dest, int x, int y, int width, int height, const Bitmap& source, int sx,
    int sy, int source_width, int source_height, RasterOp op);

// Fills a rectangle (logical coordinates) with the colour exactly as given.
void fill_rect(DeviceContext& dc, const Rect& rect, Color color);
// The raster operation with a solid source of one colour over the rectangle:
// exactly what a transfer from a source of that one colour would give.
void combine_rect(DeviceContext& dc, const Rect& rect, Color color, RasterOp op);
// A one-pixel line from `from` up to, not including, `to` (the platform's
// line rule).
void draw_line(DeviceContext& dc, Point from, Point to, Color color);
// The pixel at a logical position; none outside the target or the clip.
std::optional<Color> get_pixel(const DeviceContext& dc, int x, int y);
void set_pixel(DeviceContext& dc, int x, int y, Color color);

// Text formats (the platform's values). Text is always a single line and
// never interprets '&' prefixes.
enum : uint32_t {
    DT_TOP = 0x0000,
    DT_LEFT = 0x0000,
    DT_CENTER = 0x0001,
    DT_RIGHT = 0x0002,
    DT_VCENTER = 0x0004,
    DT_BOTTOM = 0x0008,
    DT_SINGLELINE = 0x0020,
    DT_NOCLIP = 0x0100,
    DT_CALCRECT = 0x0400,
    DT_NOPREFIX = 0x0800,
    DT_END_ELLIPSIS = 0x8000,
};

// Draws one line of text with the context's font (the default font when
// none is selected) and text colour (and the
// background colour when the mode is OPAQUE) aligned in `rect`, clipped to
// it unless DT_NOCLIP. DT_END_ELLIPSIS shortens a text wider than the
// rectangle and ends it with "…". DT_CALCRECT draws nothing and sets
// rect.right and rect.bottom to the text's extent from rect.left, rect.top.
// Returns the text height (0 when no font can be opened at all).
int draw_text(DeviceContext& dc, std::u16string_view text, Rect& rect, uint32_t format);

}
