#pragma once
// Paints the parts of a picture layout with one or more layers: each layer
// is a bitmap combined into the destination with its raster operation, part
// by part and tile by tile in layer order (mask OR, then colour AND for a
// masked image; a plain copy otherwise).

#include <span>

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/skin/NinePartLayout.h"

namespace pelmo {

struct PaintLayer {
    const platform::DeviceContext* source; // a memory context with the bitmap
    platform::RasterOp op;
};

// `scale` is the image's scale: an edge or middle whose source is scale x
// scale pixels of one colour in every layer is filled as a solid rectangle
// instead of being tiled pixel by pixel (the same pixels, far fewer steps).
void paint_parts(platform::DeviceContext& dc, const NinePartLayout& layout,
    std::span<const PaintLayer> layers, bool stretch, int scale);

}
