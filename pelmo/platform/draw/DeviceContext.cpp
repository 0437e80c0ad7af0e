/*
 * Holds one context's drawing state; each setter stores the new value and returns the old one for
 * a caller to put back. The clip lives in device coordinates, so logical rectangles are shifted by
 * the origin before they narrow it.
 */
#include "pelmo/platform/draw/DeviceContext.h"

namespace pelmo::platform {

Bitmap* DeviceContext::select_bitmap(Bitmap* bitmap)
{
    Bitmap* previous = m_target;
    m_target = bitmap;
    return previous;
}

Point DeviceContext::set_origin(Point origin)
{
    Point previous = m_origin;
    m_origin = origin;
    return previous;
}

void DeviceContext::set_clip(const Rect& device_rect)
{
    m_has_clip = true;
    // An empty clip stays set as all zeros, so drawable_area becomes empty and nothing is drawn.
    m_clip = device_rect.is_empty() ? Rect {} : device_rect;
}

void DeviceContext::clear_clip()
{
    m_has_clip = false;
    m_clip = {};
}

void DeviceContext::intersect_clip(const Rect& logical_rect)
{
    // Origin (10, 5) moves logical {0, 0, 20, 20} to {10, 5, 30, 25}; a clip {0, 0, 15, 15} then
    // leaves {10, 5, 15, 15}.
    Rect device = logical_rect.offset(m_origin.x, m_origin.y);
    if (m_has_clip)
        device = device.intersect(m_clip);
    set_clip(device);
}

Rect DeviceContext::drawable_area() const
{
    if (!m_target || !m_target->is_valid())
        return {};
    Rect whole { 0, 0, m_target->width(), m_target->height() };
    return m_has_clip ? whole.intersect(m_clip) : whole;
}

FontHandle DeviceContext::select_font(FontHandle font)
{
    FontHandle previous = m_font;
    m_font = font;
    return previous;
}

Color DeviceContext::set_text_color(Color color)
{
    Color previous = m_text_color;
    m_text_color = color;
    return previous;
}

Color DeviceContext::set_background_color(Color color)
{
    Color previous = m_background_color;
    m_background_color = color;
    return previous;
}

BackgroundMode DeviceContext::set_background_mode(BackgroundMode mode)
{
    BackgroundMode previous = m_background_mode;
    m_background_mode = mode;
    return previous;
}

}
