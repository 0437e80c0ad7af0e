#include "app/marking/ControlPositionBar.h"

#include <algorithm>

namespace tonaro {

using pelmo::Point;
using pelmo::Size;

namespace {

// v + 0.5 truncated toward zero.
int nearest(double v) { return static_cast<int>(v + 0.5); }

}

ControlPositionBar::ControlPositionBar(pelmo::Container& owner, std::u16string_view name)
    : Control(owner, name)
{
    read_bar_properties();
}

void ControlPositionBar::read_bar_properties()
{
    m_middle = read_picture(u"Middle");
    m_left = read_picture(u"Left");
    m_right = read_picture(u"Right", m_left);
    m_border_min = read_point(u"BorderMin", {});
    m_border_max = read_point(u"BorderMax", m_border_min);
    m_track_width = read_scaled_int(u"TrackWidth", 0);
}

void ControlPositionBar::reload()
{
    Control::reload();
    read_bar_properties();
    invalidate();
}

void ControlPositionBar::set_range(double from, double to)
{
    from = std::clamp(from, 0.0, 1.0);
    to = std::clamp(to, 0.0, 1.0);
    if (from == m_from && to == m_to)
        return;
    m_from = from;
    m_to = to;
    invalidate();
}

void ControlPositionBar::set_positions(double length, double a, double b)
{
    if (length <= 0)
        set_range(0, 0);
    else
        set_range(a / length, b / length);
}

int ControlPositionBar::inner_width() const { return size().width - m_border_min.x - m_border_max.x; }

int ControlPositionBar::inner_height() const { return size().height - m_border_min.y - m_border_max.y; }

double ControlPositionBar::fraction_at(int x) const
{
    const int width = inner_width();
    if (width <= 0)
        return 0;
    const int e = x - (position().x + m_border_min.x);
    if (e < 0)
        return 0;
    if (e >= width)
        return 1.0;
    return double(e) / width;
}

void ControlPositionBar::paint(pelmo::platform::DeviceContext& dc, const pelmo::Rect& dirty)
{
    const Point origin = position();
    const int width = inner_width(), height = inner_height();
    m_right.draw(dc, origin, size());
    const Point inner { origin.x + m_border_min.x, origin.y + m_border_min.y };
    m_left.draw(dc, inner, { nearest(width * m_from), height });
    const double half = m_track_width * 0.5;
    const int a = nearest(width * m_from - half);
    const int b = nearest(width * m_to - half);
    m_middle.draw(dc, { inner.x + a, inner.y }, { m_track_width + b - a, height });
    Control::paint(dc, dirty);
}

void ControlPositionBar::on_primary_down(Point point, bool double_click)
{
    if (double_click)
        return;
    m_dragging = true;
    value_requested(*this, fraction_at(point.x));
}

void ControlPositionBar::on_pointer_move(Point point)
{
    if (m_dragging)
        value_requested(*this, fraction_at(point.x));
}

void ControlPositionBar::on_primary_up(Point, bool) { m_dragging = false; }

}
