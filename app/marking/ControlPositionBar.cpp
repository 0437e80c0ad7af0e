/*
 * Draws the position bar and turns pen input into requested file fractions. The bar is drawn one
 * of two ways: as skin pictures, or as a waveform strip once an overview has been set. Skin
 * properties are read at construction and again on reload. set_range and set_positions store the
 * 0..1 range that both painters read, and set_overview swaps in the waveform columns. Pen down
 * starts a drag, every move during the drag reports a fraction through value_requested, and pen up
 * ends the drag.
 */
#include "app/marking/ControlPositionBar.h"

#include "pelmo/platform/draw/Drawing.h"

#include <algorithm>
#include <cmath>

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
    // "Right" falls back to the "Left" picture and BorderMax to BorderMin. OverviewInset defaults
    // to the top border. Each colour keeps its initial value when the skin gives none.
    m_right = read_picture(u"Right", m_left);
    m_border_min = read_point(u"BorderMin", {});
    m_border_max = read_point(u"BorderMax", m_border_min);
    m_track_width = read_scaled_int(u"TrackWidth", 0);
    m_overview_inset = read_scaled_int(u"OverviewInset", m_border_min.y);
    m_wave = read_color(u"Wave", m_wave);
    m_played = read_color(u"Played", m_played);
    m_marked = read_color(u"Marked", m_marked);
    m_start_colour = read_color(u"StartMark", m_start_colour);
    m_position_colour = read_color(u"Position", m_position_colour);
}

void ControlPositionBar::set_overview(std::vector<WavePeak> columns)
{
    m_overview = std::move(columns);
    invalidate();
}

void ControlPositionBar::paint_overview(pelmo::platform::DeviceContext& dc, const pelmo::Rect& dirty)
{
    const Point origin = position();
    // The background goes first so the columns and marks paint over it.
    m_right.draw(dc, origin, size());
    const int width = inner_width(), left = origin.x + m_border_min.x;
    const int top = origin.y + m_overview_inset, bottom = origin.y + size().height - m_overview_inset;
    if (width <= 0 || bottom <= top)
        return;
    auto colour = [](pelmo::SkinColor c) { return pelmo::platform::rgb(c.red, c.green, c.blue); };
    // The start and position columns are clamped to the last column. For example, width 200 and
    // m_to 1.0 give 200, which becomes 199, so the position line stays inside the track.
    const int from = std::min(width - 1, int(width * m_from)), to = std::min(width - 1, int(width * m_to));
    const double half = (bottom - top) / 2.0, middle = top + half;
    const size_t count = m_overview.size();
    // Only track columns inside the dirty rectangle are drawn; first and last are offsets from the
    // track's left edge.
    const int first = std::max(0, dirty.left - left), last = std::min(width, dirty.right - left);
    for (int x = first; x < last && count > 0; ++x) {
        // Maps pixel x proportionally onto the columns, so an overview whose count differs from
        // the width is stretched or squeezed. For example, count 100, width 200 and x 150 give
        // column 75.
        const WavePeak& c = m_overview[std::min(count - 1, size_t(x) * count / size_t(width))];
        if (c.empty())
            continue;
        // Peaks scale by half/32768, so a full-scale 16-bit peak reaches the inset edge. Flooring
        // the top and ceiling the bottom keeps the peak pixels covered.
        int high = static_cast<int>(std::floor(middle - c.high * half / 32768.0));
        int low = static_cast<int>(std::ceil(middle - c.low * half / 32768.0));
        high = std::clamp(high, top, bottom - 1);
        // The bottom is forced at least one pixel below the top, so a near-silent column still
        // shows as a one-pixel line.
        low = std::clamp(std::max(low, high + 1), top + 1, bottom);
        // Columns before the start are played, columns from the start to the position are marked
        // (only when there is a marked part), and the rest are plain wave.
        const pelmo::SkinColor shade = x < from ? m_played : x <= to && m_to > m_from ? m_marked : m_wave;
        pelmo::platform::fill_rect(dc, { left + x, high, left + x + 1, low }, colour(shade));
    }
    // The start mark (once there is a marked part) and the position.
    const int mark = std::max(1, m_track_width / 2);
    // The start mark is half the track width wide, at least 1, centred on the start column. For
    // example, TrackWidth 6 gives a mark 3 wide, from one pixel left of the column.
    if (m_to > m_from)
        pelmo::platform::fill_rect(dc, { left + from - mark / 2, top, left + from - mark / 2 + mark, bottom },
            colour(m_start_colour));
    // The one-pixel position line is drawn last, on top of everything.
    pelmo::platform::fill_rect(dc, { left + to, top, left + to + 1, bottom }, colour(m_position_colour));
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
    // Compared after clamping, so repeated out-of-range values cause no repaint.
    if (from == m_from && to == m_to)
        return;
    m_from = from;
    m_to = to;
    invalidate();
}

void ControlPositionBar::set_positions(double length, double a, double b)
{
    // A length of zero or less would divide by zero, so it becomes an empty range.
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
    // Offset from the track's left edge in form coordinates. Points left of the track give 0, and
    // points at or past its end give 1.
    const int e = x - (position().x + m_border_min.x);
    if (e < 0)
        return 0;
    if (e >= width)
        return 1.0;
    return double(e) / width;
}

void ControlPositionBar::paint(pelmo::platform::DeviceContext& dc, const pelmo::Rect& dirty)
{
    if (!m_overview.empty()) {
        paint_overview(dc, dirty);
        Control::paint(dc, dirty);
        return;
    }
    const Point origin = position();
    const int width = inner_width(), height = inner_height();
    m_right.draw(dc, origin, size());
    const Point inner { origin.x + m_border_min.x, origin.y + m_border_min.y };
    // "Left" covers the track from its left edge up to the start fraction.
    m_left.draw(dc, inner, { nearest(width * m_from), height });
    const double half = m_track_width * 0.5;
    // "Middle" runs from half a track width before the start to half a track width past the
    // position, so equal ends give a thumb centred on it. For example, width 100, from 0.2, to 0.5
    // and TrackWidth 10 give a = 15, b = 45 and a picture 40 wide.
    const int a = nearest(width * m_from - half);
    const int b = nearest(width * m_to - half);
    m_middle.draw(dc, { inner.x + a, inner.y }, { m_track_width + b - a, height });
    Control::paint(dc, dirty);
}

void ControlPositionBar::on_primary_down(Point point, bool double_click)
{
    // A double click starts no drag and asks for nothing.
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

// After this, pointer moves request nothing until the next press.
void ControlPositionBar::on_primary_up(Point, bool) { m_dragging = false; }

}
