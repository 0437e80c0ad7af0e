/*
 * Lays one content control out inside a panel's borders and shows a vertical and a horizontal
 * scroll bar only where the content does not fit. The constructor reads the skin properties, makes
 * both bars, and calls place_content with no content so the bars get a place from the start.
 * set_rect and reload run place_content again with the stored content and size, so the layout
 * follows every resize and skin change. The wheel goes to the panel first, then to the first
 * visible bar that has room to scroll.
 */
#include "pelmo/ui/ControlScrollArea.h"

#include <algorithm>

namespace pelmo {

namespace {

// Lines one notch of the wheel scrolls, as desktops do by default.
constexpr int wheel_lines = 3;

}

ControlScrollArea::ControlScrollArea(Container& owner, std::u16string_view name, Binding binding)
    : ControlPanel(owner, name, binding)
{
    // Must come before place_content below, which uses the borders and bar thicknesses read here.
    read_area_properties();
    const std::u16string vertical_kind
        = binding == Binding::NoProperties ? u"" : read_text(u"KindScroll", u"");
    const std::u16string horizontal_kind
        = binding == Binding::NoProperties ? u"" : read_text(u"KindHScroll", u"");
    // The bars live in the area's own container and are nameless; only their kinds, read from the
    // area's properties, tell them how to look.
    m_vertical = std::make_unique<ControlScrollBar>(container(), vertical_kind, Binding::Nameless);
    m_horizontal = std::make_unique<ControlScrollBar>(container(), horizontal_kind, Binding::Nameless);
    for (ControlScrollBar* bar : { m_vertical.get(), m_horizontal.get() }) {
        // Bars never take focus; they start hidden and place_content shows only the ones the
        // content needs.
        bar->set_want_focus(false);
        bar->set_visible(false);
    }
    // No content and an empty size fit any area, so both bars stay hidden until real content is
    // placed.
    place_content(nullptr, {});
}

ControlScrollArea::~ControlScrollArea() = default;

void ControlScrollArea::read_area_properties()
{
    if (binding() == Binding::NoProperties)
        return;
    m_scroll_width = read_scaled_int(u"ScrollWidth", 0);
    // Each "Max"/"Height" value falls back to its partner, so a skin can give one number for both
    // sides.
    m_scroll_height = read_scaled_int(u"ScrollHeight", m_scroll_width);
    m_border_min = read_point(u"BorderMin", {});
    m_border_max = read_point(u"BorderMax", m_border_min);
    m_scroll_border_min = read_point(u"ScrollBorderMin", {});
    m_scroll_border_max = read_point(u"ScrollBorderMax", m_scroll_border_min);
}

bool ControlScrollArea::on_wheel(Point point, int notches)
{
    if (ControlPanel::on_wheel(point, notches))
        return true;
    for (ControlScrollBar* bar : { m_vertical.get(), m_horizontal.get() }) {
        // The vertical bar is tried first, so it wins when both can scroll; a bar whose range is
        // no larger than its page has nothing to scroll.
        if (bar && bar->is_visible() && bar->max() - bar->min() > bar->page()) {
            // Positive notches move toward min: with line() 10, one notch subtracts 1 × 3 × 10 =
            // 30, and set_value clamps the result into range.
            bar->set_value(bar->value() - notches * wheel_lines * std::max(1, bar->line()));
            return true;
        }
    }
    return false;
}

void ControlScrollArea::reload()
{
    ControlPanel::reload();
    read_area_properties();
    place_content(m_content, m_content_size);
}

void ControlScrollArea::set_rect(Point position, Size size)
{
    ControlPanel::set_rect(position, size);
    place_content(m_content, m_content_size);
}

void ControlScrollArea::place_content(Control* content, Size content_size)
{
    m_content = content;
    m_content_size = content_size;
    // Until the constructor has made the bars, only the content and its size are stored.
    if (!m_vertical)
        return;
    const int x = position().x, y = position().y;
    Rect inner = Rect::from_size({ x + m_border_min.x, y + m_border_min.y },
        { size().width - m_border_min.x - m_border_max.x, size().height - m_border_min.y - m_border_max.y });
    const int vertical_room = m_scroll_border_max.x + m_scroll_border_min.x + m_scroll_width;
    const int horizontal_room = m_scroll_border_max.y + m_scroll_border_min.y + m_scroll_height;

    // The vertical bar is decided first; the horizontal bar then takes height, which can make the
    // vertical one needed after all. Example: inner 100×100, content 120×95, horizontal_room 10:
    // no vertical bar, a horizontal one, inner height 90 < 95, so vertical too.
    bool vertical = content_size.height > inner.height();
    if (vertical)
        inner.right -= vertical_room;
    const bool horizontal = content_size.width > inner.width();
    if (horizontal)
        inner.bottom -= horizontal_room;
    if (!vertical && content_size.height > inner.height()) {
        vertical = true;
        inner.right -= vertical_room;
    }
    m_content_rect = inner;

    // The content is given the visible rectangle; content_size only decides which bars show.
    if (m_content)
        m_content->set_rect({ inner.left, inner.top }, { inner.width(), inner.height() });
    m_vertical->set_visible(vertical);
    m_horizontal->set_visible(horizontal);
    // Both bars are placed even when hidden, against the edges of the shrunken inner rectangle,
    // inset by the scroll borders.
    m_vertical->set_rect({ inner.right + m_scroll_border_min.x, inner.top + m_scroll_border_min.y },
        { m_scroll_width, inner.height() - m_scroll_border_min.y - m_scroll_border_max.y });
    m_horizontal->set_rect({ inner.left + m_scroll_border_min.x, inner.bottom + m_scroll_border_min.y },
        { inner.width() - m_scroll_border_min.x - m_scroll_border_max.x, m_scroll_height });
}

}
