// Painting a form: the dirty rectangle, the back buffer and "Flicker" mode.

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/ui/Form.h"
#include "pelmo/ui/FormImpl.h"

namespace pelmo {

using namespace platform;

namespace {

// What a new back buffer holds before the form is painted into it.
constexpr Color back_buffer_fill = rgb(0, 255, 255);

}

void FormImpl::invalidate(const Rect& rect)
{
    if (rect.is_empty())
        return;
    // The dirty area grows to the bounding rectangle: (0,0,10,10) and (20,20,30,30) give
    // (0,0,30,30). The window is invalidated without erasing.
    m_dirty = m_dirty.unite(rect);
    invalidate_rect(m_window, &m_dirty, false);
}

void FormImpl::invalidate_all()
{
    // The next paint then makes a new buffer at the client size and paints the whole form.
    m_back_buffer.reset();
    m_dirty = Rect::from_size({ 0, 0 }, m_form.size());
    invalidate_rect(m_window, nullptr, false);
}

void FormImpl::paint_into(DeviceContext& dc, const Rect& area)
{
    m_form.background().draw(dc, { 0, 0 }, m_form.size());
    m_form.paint(dc, area);
}

void FormImpl::on_paint()
{
    PaintStruct ps;
    begin_paint(m_window, ps);
    Rect client = get_client_rect(m_window);
    if (!m_flicker) {
        if (!m_back_buffer.is_valid()) {
            // A new buffer is filled, and the whole form is marked dirty so that all of it is
            // painted.
            m_back_buffer.create(client.width(), client.height(), back_buffer_fill);
            m_dirty = Rect::from_size({ 0, 0 }, m_form.size());
        }
        if (!m_dirty.is_empty() && m_back_buffer.is_valid()) {
            DeviceContext dc(&m_back_buffer);
            dc.set_clip(m_dirty);
            paint_into(dc, m_dirty);
        }
        // The dirty area is cleared even when no buffer could be made. The whole buffer is copied
        // to the screen.
        m_dirty = {};
        bit_blt(ps.dc, 0, 0, client.width(), client.height(), m_back_buffer, 0, 0, SRCCOPY);
    } else {
        // No buffer is kept: an off-screen surface just for this paint.
        Rect area = m_dirty.unite(ps.paint).intersect(client);
        m_dirty = {};
        Bitmap surface;
        if (!area.is_empty() && surface.create(area.width(), area.height(), back_buffer_fill)) {
            DeviceContext dc(&surface);
            // Shifting the origin puts form point (area.left, area.top) at the surface's (0,0):
            // for the area (10,20,50,60), a 40x40 surface with the origin at (-10,-20).
            dc.set_origin({ -area.left, -area.top });
            dc.set_clip({ 0, 0, area.width(), area.height() });
            paint_into(dc, area);
            bit_blt(ps.dc, area.left, area.top, area.width(), area.height(), surface, 0, 0, SRCCOPY);
        }
    }
    end_paint(m_window, ps);
}

}
