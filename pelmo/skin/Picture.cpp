/*
 * Implements Picture as a cache entry plus four points and a stretch flag. Copies and assignments
 * share the entry through image_cache reference counts, and each Picture pairs attach_value at
 * construction with detach_value at destruction. draw lays out the nine parts and either paints
 * them straight onto the context with raster operations or, for alpha images, paints colour and
 * opacity into scratch buffers and blends those into the target. is_transparent_at maps a point
 * back to image pixels by the same stretch or tile rule and reads the mask there.
 */
#include "pelmo/skin/Picture.h"

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/skin/HDCSelector.h"
#include "pelmo/skin/ImageLoader.h"
#include "pelmo/skin/NinePartLayout.h"
#include "pelmo/skin/PictureCache.h"
#include "pelmo/skin/PicturePainter.h"

namespace pelmo {

using platform::Bitmap;
using platform::DeviceContext;
using platform::Rect;

namespace {

// Blends the colour buffer into the destination area with the opacity in
// the mask buffer's blue channel:
// result = dest + ((src - dest) * a >> 8) for red, green and blue.
void blend_into(Bitmap& target, const Rect& area, const Bitmap& colour, const Bitmap& mask)
{
    // The buffers are the size of area, so buffer row y corresponds to target row area.top + y.
    // Example: dest 200, source 100, opacity 128 gives 200 + (-12800 >> 8) = 150.
    for (int y = 0; y < area.height(); ++y) {
        uint32_t* dest = target.row(area.top + y) + area.left;
        const uint32_t* src = colour.row(y);
        const uint32_t* opacity = mask.row(y);
        for (int x = 0; x < area.width(); ++x) {
            const int a = platform::blue_of(opacity[x]);
            const uint32_t d = dest[x], s = src[x];
            // The result's alpha byte is always set to FF.
            uint32_t result = 0xFF000000u;
            for (int shift = 0; shift <= 16; shift += 8) {
                const int dc = int((d >> shift) & 0xFF), sc = int((s >> shift) & 0xFF);
                result |= uint32_t(dc + (((sc - dc) * a) >> 8)) << shift;
            }
            dest[x] = result;
        }
    }
}

// Scratch pixels for the alpha path, kept between draws: a full-screen
// picture would otherwise allocate and fault in two screens of memory on
// every paint.
uint32_t* scratch_pixels(size_t count)
{
    // The pool only ever grows. Being thread_local, each thread has its own pool.
    thread_local std::vector<uint32_t> pool;
    if (pool.size() < count) {
        try {
            pool.resize(count);
        } catch (const std::bad_alloc&) {
            // Running out of memory makes draw skip the picture instead of throwing.
            return nullptr;
        }
    }
    return pool.data();
}

// One axis of the transparency test: the image coordinate shown at `c`, or
// none when `c` is outside the drawn span.
std::optional<int> source_coordinate(int c, int start, int extent, int p1, int p2, int p3, int p4,
    bool stretch)
{
    const int end = start + extent;
    if (c < start || c >= end)
        return std::nullopt;
    const int offset = c - start;
    const int left = p2 - p1, right = p4 - p3;
    // The outer border maps one to one. offset == left lands on P2, where the middle span starts.
    if (offset <= left)
        return p1 + offset;
    // The far border is measured back from the end: c = end - 1 gives P4 - 1.
    if (offset >= extent - right)
        return p4 - (end - c);
    const int span = p3 - p2;
    if (stretch)
        return p2 + int((long long)(offset - left) * span / (extent - left - right));
    // Tiling repeats the span from its start; an empty span always shows P2.
    return span == 0 ? p2 : p2 + (offset - left) % span;
}

}

// Every constructor calls attach_value, and the destructor calls detach_value.
Picture::Picture() { image_cache().attach_value(); }

Picture::Picture(const Picture& other)
    : m_entry(other.m_entry)
    , m_p1(other.m_p1)
    , m_p2(other.m_p2)
    , m_p3(other.m_p3)
    , m_p4(other.m_p4)
    , m_stretch(other.m_stretch)
{
    // The copy shares the other picture's entry, so it takes one more reference to it.
    image_cache().attach_value();
    image_cache().add_reference(m_entry);
}

// A moved-from picture stays a valid copy (a reference more, no less).
Picture::Picture(Picture&& other) noexcept
    : Picture(static_cast<const Picture&>(other)) // NOLINT(performance-move-constructor-init)
{
}

Picture& Picture::operator=(const Picture& other)
{
    if (this != &other) {
        // The new entry is referenced before the old one is released, so assigning between two
        // pictures of the same image never drops its count to zero.
        image_cache().add_reference(other.m_entry);
        image_cache().release(m_entry);
        m_entry = other.m_entry;
        m_p1 = other.m_p1;
        m_p2 = other.m_p2;
        m_p3 = other.m_p3;
        m_p4 = other.m_p4;
        m_stretch = other.m_stretch;
    }
    return *this;
}

// Moving is a copy: the source keeps its reference.
Picture& Picture::operator=(Picture&& other) noexcept { return *this = static_cast<const Picture&>(other); }

Picture::~Picture()
{
    image_cache().release(m_entry);
    m_entry = nullptr;
    image_cache().detach_value();
}

void Picture::load(std::u16string_view archive_path, std::u16string_view name, bool stretch, int scale)
{
    ImageKey key { std::u16string(archive_path), std::u16string(name), scale };
    // acquire runs the loading lambda only when it creates a new entry for key; an equal key gets
    // the shared entry.
    ImageCacheEntry* entry = image_cache().acquire(key,
        [&](ImageCacheEntry& made) { made.image = load_image(archive_path, name, scale); });
    // The old entry is released only after acquiring the new one, so reloading the same image
    // keeps it cached.
    image_cache().release(m_entry);
    m_entry = entry;
    m_p1 = m_p2 = { 0, 0 };
    // The picture is reset to the whole image with no borders: P1 = P2 at the origin, P3 = P4 at
    // the far corner.
    m_p3 = m_p4 = { entry->image.width, entry->image.height };
    m_stretch = stretch;
}

void Picture::clear()
{
    image_cache().release(m_entry);
    m_entry = nullptr;
    m_p1 = m_p2 = m_p3 = m_p4 = { 0, 0 };
    m_stretch = false;
}

Size Picture::size() const { return { m_p4.x - m_p1.x, m_p4.y - m_p1.y }; }

Size Picture::border_size() const
{
    return { (m_p2.x - m_p1.x) + (m_p4.x - m_p3.x), (m_p2.y - m_p1.y) + (m_p4.y - m_p3.y) };
}

bool Picture::is_loaded() const { return m_entry && m_entry->image.has_colour(); }

ImageKey Picture::image_key() const { return m_entry ? m_entry->key : ImageKey {}; }

const Image* Picture::image() const { return m_entry ? &m_entry->image : nullptr; }

size_t Picture::cached_image_count() { return image_cache().size(); }

void Picture::draw(DeviceContext& dc, Point position, Size size) const
{
    if (!is_loaded() || size.width <= 0 || size.height <= 0)
        return;
    const Image& image = m_entry->image;
    const Rect dest = Rect::from_size(position, size);
    const NinePartLayout layout = layout_nine_parts(dest, m_p1, m_p2, m_p3, m_p4);
    HDCSelector colour(dc, &image.colour);
    HDCSelector mask(dc, image.has_mask() ? &image.mask : nullptr);

    if (!image.alpha) {
        if (mask.context()) {
            // Layer order matters here: the mask is ORed in first, then the colour is ANDed over
            // it.
            const PaintLayer layers[]
                = { { mask.context(), platform::SRCPAINT }, { colour.context(), platform::SRCAND } };
            paint_parts(dc, layout, layers, m_stretch, image.scale);
        } else {
            const PaintLayer layers[] = { { colour.context(), platform::SRCCOPY } };
            paint_parts(dc, layout, layers, m_stretch, image.scale);
        }
        return;
    }

    // Alpha: render colour and opacity into buffers over the visible part of
    // the destination, then blend them in.
    const Point o = dc.origin();
    // dest is in logical coordinates. Adding the origin puts it in target pixels, and clipping to
    // the drawable area sizes the buffers to just the visible pixels.
    const Rect area = dest.offset(o.x, o.y).intersect(dc.drawable_area());
    if (area.is_empty())
        return;
    const size_t count = size_t(area.width()) * size_t(area.height());
    // One scratch block holds both buffers: colour in the first count pixels, opacity in the
    // second.
    uint32_t* pixels = scratch_pixels(2 * count);
    if (!pixels)
        return;
    // Where no part is drawn the opacity stays 0 and the colour is unused.
    std::fill_n(pixels + count, count, 0u);
    Bitmap colour_buffer = Bitmap::wrap(pixels, area.width(), area.height(), area.width());
    Bitmap mask_buffer = Bitmap::wrap(pixels + count, area.width(), area.height(), area.width());
    // This origin maps area's top-left to buffer pixel (0, 0). Example: origin 5 and area.left 15
    // give -10, so logical x 10 becomes target x 15 and buffer x 0.
    const Point buffer_origin { o.x - area.left, o.y - area.top };
    DeviceContext colour_dc(&colour_buffer);
    colour_dc.set_origin(buffer_origin);
    DeviceContext mask_dc(&mask_buffer);
    mask_dc.set_origin(buffer_origin);
    const PaintLayer colour_layer[] = { { colour.context(), platform::SRCCOPY } };
    const PaintLayer mask_layer[] = { { mask.context(), platform::SRCCOPY } };
    paint_parts(colour_dc, layout, colour_layer, m_stretch, image.scale);
    paint_parts(mask_dc, layout, mask_layer, m_stretch, image.scale);
    blend_into(*dc.target(), area, colour_buffer, mask_buffer);
}

bool Picture::is_transparent_at(Point point, Point position, Size size) const
{
    // An empty picture shows through everywhere.
    if (!m_entry)
        return true;
    auto x = source_coordinate(point.x, position.x, size.width, m_p1.x, m_p2.x, m_p3.x, m_p4.x, m_stretch);
    auto y = source_coordinate(point.y, position.y, size.height, m_p1.y, m_p2.y, m_p3.y, m_p4.y, m_stretch);
    if (!x || !y)
        return true;
    const Image& image = m_entry->image;
    // Without a mask every pixel inside the drawn rectangle is opaque.
    if (!image.has_mask())
        return false;
    // Source coordinates outside the mask bitmap count as transparent.
    if (!image.mask.contains(*x, *y))
        return true;
    // A black mask pixel marks a pixel that shows through.
    return platform::same_rgb(image.mask.at(*x, *y), 0);
}

}
