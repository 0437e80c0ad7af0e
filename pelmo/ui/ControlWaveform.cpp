/*
 * Draws per-column sample ranges of a stretch of sound inside a bordered inner rectangle, with
 * start and finish marks and the played position on top, and turns presses into place requests.
 * pixel_of maps a fraction to a column and fraction_at maps a column back to its middle.
 * set_position and set_marks compare old and new pixels so they repaint only when something
 * visible moves. paint draws the background, the dirty columns, then the marks and the position
 * line.
 */
#include "pelmo/ui/ControlWaveform.h"

#include "pelmo/platform/draw/Drawing.h"

#include <algorithm>
#include <cmath>

namespace pelmo {

namespace {

platform::Color colour_of(SkinColor c) { return platform::rgb(c.red, c.green, c.blue); }

// Fractions outside [0, 1], including none, are hidden.
bool shown(double fraction) { return fraction >= 0.0 && fraction <= 1.0; }

}

ControlWaveform::ControlWaveform(Container& owner, std::u16string_view name, Binding binding)
    : Control(owner, name, binding)
{
    read_waveform_properties();
}

void ControlWaveform::read_waveform_properties()
{
    if (binding() == Binding::NoProperties)
        return;
    m_background = read_picture(u"Background");
    m_border_min = read_point(u"BorderMin", {});
    m_border_max = read_point(u"BorderMax", m_border_min);
    m_wave = read_color(u"Wave", m_wave);
    // Read after "Wave" so a skin without "Played" draws one colour throughout.
    m_played = read_color(u"Played", m_wave);
    m_position_colour = read_color(u"Position", m_position_colour);
    m_start_colour = read_color(u"StartMark", m_start_colour);
    m_finish_colour = read_color(u"FinishMark", m_finish_colour);
    // Held at least 1 pixel so a mark stays visible.
    m_mark_width = std::max(1, read_scaled_int(u"MarkWidth", 2));
}

void ControlWaveform::reload()
{
    Control::reload();
    read_waveform_properties();
    invalidate();
}

Rect ControlWaveform::inner_rect() const
{
    const Point p = position();
    const Size s = size();
    return { p.x + m_border_min.x, p.y + m_border_min.y, p.x + s.width - m_border_max.x,
        p.y + s.height - m_border_max.y };
}

int ControlWaveform::columns() const
{
    const Rect inner = inner_rect();
    // No height means no columns, so a zero-size control asks for none.
    return inner.height() > 0 ? std::max(0, inner.width()) : 0;
}

void ControlWaveform::set_columns(std::vector<Column> columns)
{
    m_columns = std::move(columns);
    invalidate();
}

void ControlWaveform::clear()
{
    if (m_columns.empty())
        return;
    m_columns.clear();
    invalidate();
}

int ControlWaveform::pixel_of(double fraction) const
{
    if (!shown(fraction))
        return -1;
    const int width = columns();
    if (width <= 0)
        return -1;
    // Example, width 200: 0.5 gives column 100; 1.0 gives 200, held to the last column 199.
    return std::min(width - 1, static_cast<int>(fraction * width));
}

int ControlWaveform::x_of(double fraction) const
{
    // A hidden fraction gives the left edge.
    return inner_rect().left + std::max(0, pixel_of(fraction));
}

double ControlWaveform::fraction_at(int x) const
{
    const int width = columns();
    if (width <= 0)
        return 0.0;
    const int column = std::clamp(x - inner_rect().left, 0, width - 1);
    // Example, width 200, x 50 pixels past the left edge: (50 + 0.5) / 200 = 0.2525. Points
    // outside are held to the edge columns.
    return (column + 0.5) / width;
}

void ControlWaveform::on_primary_down(Point point, bool double_click)
{
    if (double_click || columns() <= 0)
        return;
    m_dragging = true;
    value_requested(*this, fraction_at(point.x));
}

void ControlWaveform::on_pointer_move(Point point)
{
    if (m_dragging)
        value_requested(*this, fraction_at(point.x));
}

void ControlWaveform::on_primary_up(Point point, bool)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    value_requested(*this, fraction_at(point.x));
}

void ControlWaveform::set_position(double fraction)
{
    // Pixels are compared before storing, so moves within one column do not repaint.
    const bool moved = pixel_of(fraction) != pixel_of(m_position);
    m_position = fraction;
    if (moved)
        invalidate();
}

void ControlWaveform::set_marks(double start, double finish)
{
    const bool moved = pixel_of(start) != pixel_of(m_start) || pixel_of(finish) != pixel_of(m_finish);
    m_start = start;
    m_finish = finish;
    if (moved)
        invalidate();
}

void ControlWaveform::paint(platform::DeviceContext& dc, const Rect& dirty)
{
    m_background.draw(dc, position(), size());
    const Rect inner = inner_rect();
    const int width = inner.width(), height = inner.height();
    if (width <= 0 || height <= 0) {
        Control::paint(dc, dirty);
        return;
    }
    // Only the columns inside the dirty part are drawn.
    const int first = std::max(0, dirty.left - inner.left);
    // The dirty rectangle is turned into column indexes relative to inner.left, held to [0,
    // width].
    const int last = std::min(width, dirty.right - inner.left);
    // Columns left of the position's pixel take the "Played" colour; a hidden position leaves all
    // in "Wave".
    const int played = shown(m_position) ? pixel_of(m_position) : -1;
    const double half = height / 2.0, middle = inner.top + half;
    const size_t count = m_columns.size();
    for (int x = first; x < last && count > 0; ++x) {
        // Data is stretched over the width: 400 columns on width 200 take index 2x, 100 columns
        // take x / 2.
        const Column& c = m_columns[std::min(count - 1, size_t(x) * count / size_t(width))];
        if (c.low > c.high)
            continue;
        // Samples scale from 32768 to half the height: height 100, high 16384 gives middle - 25.
        int top = static_cast<int>(std::floor(middle - c.high * half / 32768.0));
        int bottom = static_cast<int>(std::ceil(middle - c.low * half / 32768.0));
        top = std::clamp(top, inner.top, inner.bottom - 1);
        // Every drawn column is at least one pixel tall and stays inside the inner rectangle.
        bottom = std::clamp(std::max(bottom, top + 1), inner.top + 1, inner.bottom);
        platform::fill_rect(dc, { inner.left + x, top, inner.left + x + 1, bottom },
            colour_of(x < played ? m_played : m_wave));
    }
    auto line = [&](double fraction, int thickness, SkinColor colour) {
        const int x = pixel_of(fraction);
        if (x < 0)
            return;
        // Centred on its pixel, kept inside the waveform.
        const int left
            = std::clamp(inner.left + x - (thickness - 1) / 2, inner.left, inner.right - thickness);
        platform::fill_rect(dc, { left, inner.top, left + thickness, inner.bottom }, colour_of(colour));
    };
    line(m_start, m_mark_width, m_start_colour);
    line(m_finish, m_mark_width, m_finish_colour);
    // Drawn last and one pixel wide, so the position shows over the marks.
    line(m_position, 1, m_position_colour);
    Control::paint(dc, dirty);
}

}
