/*
 * Keeps an integer range, page and value for a scroll bar and lays its five part buttons along it.
 * Construction and reload do the same three steps in order: read the properties, make the parts
 * from the kinds read, then lay them out, since the parts need the kinds and the layout needs the
 * parts. Every setter goes through apply, which limits max, page and value, re-lays the parts and
 * raises scroll_changed on a real change. drag_thumb maps a thumb position back to a value through
 * the same free length that lay_out_parts uses.
 */
#include "pelmo/ui/ControlScrollBar.h"

#include <algorithm>

namespace pelmo {

using Role = ScrollBarPart::Role;

ControlScrollBar::ControlScrollBar(Container& owner, std::u16string_view name, Binding binding)
    : ControlPanel(owner, name, binding)
{
    read_bar_properties();
    create_parts();
    lay_out_parts();
}

ControlScrollBar::~ControlScrollBar() = default;

void ControlScrollBar::read_bar_properties()
{
    if (binding() == Binding::NoProperties)
        return;
    // Any nonzero value, and the default 1, means vertical.
    m_vertical = read_int(u"Vertical", 1) != 0;
    m_min_button_size = read_scaled_int(u"MinButtonSize", 0);
    m_max_button_size = read_scaled_int(u"MaxButtonSize", 0);
    m_kind_min = read_text(u"KindMin", u"");
    m_kind_max = read_text(u"KindMax", u"");
    m_kind_space = read_text(u"KindSpace", u"");
    m_kind_track = read_text(u"KindTrack", u"");
    // Min, Max and Page are never read from the skin; only the code sets them.
    check_forbidden_int(u"Min");
    check_forbidden_int(u"Max");
    check_forbidden_int(u"Page");
}

void ControlScrollBar::create_parts()
{
    // Old parts are released first; each part sits at the index of its Role, which part() and
    // lay_out_parts rely on. Both page zones share the "KindSpace" look.
    for (auto& part : m_parts)
        part.reset();
    Container& inner = container();
    m_parts[size_t(Role::MinArrow)]
        = std::make_unique<ScrollBarPart>(*this, inner, Role::MinArrow, m_kind_min);
    m_parts[size_t(Role::MaxArrow)]
        = std::make_unique<ScrollBarPart>(*this, inner, Role::MaxArrow, m_kind_max);
    m_parts[size_t(Role::PageBefore)]
        = std::make_unique<ScrollBarPart>(*this, inner, Role::PageBefore, m_kind_space);
    m_parts[size_t(Role::PageAfter)]
        = std::make_unique<ScrollBarPart>(*this, inner, Role::PageAfter, m_kind_space);
    m_parts[size_t(Role::Thumb)] = std::make_unique<ScrollBarPart>(*this, inner, Role::Thumb, m_kind_track);
}

void ControlScrollBar::reload()
{
    ControlPanel::reload();
    read_bar_properties();
    create_parts();
    lay_out_parts();
}

void ControlScrollBar::on_value_changed() { scroll_changed(*this); }

void ControlScrollBar::apply(int value, bool force_layout)
{
    // Order matters: max is raised to min, page fits the range, then value fits [min, max - page].
    // Example: min 0, max 100, page 20, value 95 gives 80; page 150 becomes 100 and value 0.
    m_max = std::max(m_max, m_min);
    m_page = std::clamp(m_page, 0, m_max - m_min);
    value = std::clamp(value, m_min, m_max - m_page);
    const bool changed = value != m_value;
    m_value = value;
    // Range and page changes force a layout because the thumb's place depends on them even when
    // the value stays.
    if (changed || force_layout)
        lay_out_parts();
    if (changed)
        on_value_changed();
}

void ControlScrollBar::set_range(int min, int max)
{
    if (min == m_min && max == m_max)
        return;
    m_min = min;
    m_max = max;
    apply(m_value, true);
    invalidate();
}

void ControlScrollBar::set_page(int page)
{
    if (page == m_page)
        return;
    m_page = page;
    apply(m_value, true);
}

// Held at least 1, so a line step never stalls the wheel.
void ControlScrollBar::set_line(int line) { m_line = std::max(1, line); }

void ControlScrollBar::set_value(int value) { apply(value, false); }

int ControlScrollBar::bar_length() const { return m_vertical ? size().height : size().width; }

int ControlScrollBar::thumb_length() const
{
    const ScrollBarPart* thumb = m_parts[size_t(Role::Thumb)].get();
    return thumb ? thumb->picture_length(m_vertical) : 0;
}

void ControlScrollBar::drag_thumb(Point thumb_origin)
{
    const int along = m_vertical ? thumb_origin.y - position().y : thumb_origin.x - position().x;
    // Example: bar 200, arrows 20 each, thumb 40 gives travel 120; along 80 gives (80 - 20) / 120
    // = 0.5, and with min 0, max 100, page 20 the value is 40.
    const int travel = bar_length() - m_min_button_size - m_max_button_size - thumb_length();
    double fraction = 0;
    // With no room to travel the value goes to min.
    if (travel > 0)
        fraction = std::clamp(double(along - m_min_button_size) / travel, 0.0, 1.0);
    set_value(m_min + int((m_max - m_page - m_min) * fraction));
}

void ControlScrollBar::lay_out_parts()
{
    // Nothing to lay out before create_parts has run.
    if (!m_parts[0])
        return;
    const int length = bar_length();
    const int thickness = m_vertical ? size().width : size().height;
    const int thumb = thumb_length();
    const int free_length = std::max(0, length - m_min_button_size - m_max_button_size - thumb);
    const int range = m_max - m_page - m_min;
    // The product is widened so large ranges do not overflow. Example: free 120, value 40, range
    // 80 gives 20 + 60 = 80.
    const int thumb_start
        = m_min_button_size + (range > 0 ? int((long long)free_length * (m_value - m_min) / range) : 0);
    const int max_start = length - m_max_button_size;

    // Spans along the bar, from its start.
    auto place = [&](Role role, int start, int end) {
        // A span whose end falls before its start, as when the bar is shorter than its arrows,
        // becomes empty rather than negative.
        end = std::max(start, end);
        Point at = position();
        Size extent;
        if (m_vertical) {
            at.y += start;
            extent = { thickness, end - start };
        } else {
            at.x += start;
            extent = { end - start, thickness };
        }
        m_parts[size_t(role)]->set_rect(at, extent);
    };
    place(Role::MinArrow, 0, m_min_button_size);
    place(Role::PageBefore, m_min_button_size, thumb_start);
    place(Role::Thumb, thumb_start, thumb_start + thumb);
    place(Role::PageAfter, thumb_start + thumb, max_start);
    place(Role::MaxArrow, max_start, length);
}

void ControlScrollBar::set_rect(Point position, Size size)
{
    ControlPanel::set_rect(position, size);
    lay_out_parts();
}

bool ControlScrollBar::is_part(const Control& control) const
{
    return std::any_of(m_parts.begin(), m_parts.end(),
        [&](const auto& part) { return part.get() == &control; });
}

// Reporting true for a part keeps its clicks from the panel's own handler.
bool ControlScrollBar::clicked(Control& sender) { return is_part(sender) || ControlPanel::clicked(sender); }

bool ControlScrollBar::pressed_changed(Control& sender)
{
    return is_part(sender) || ControlPanel::pressed_changed(sender);
}

}
