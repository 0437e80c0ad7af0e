/*
 * Holds a value in [0, 1] for a bar control and turns pointer presses and drags into requests, not
 * changes. A press starts a drag and reports at once, each move while dragging reports again, and
 * release ends the drag without a report. Only set_value changes the value; value_at is left to
 * each subclass.
 */
#include "pelmo/ui/ControlTrack.h"

#include <algorithm>

namespace pelmo {

ControlTrack::ControlTrack(Container& owner, std::u16string_view name, Binding binding)
    : Control(owner, name, binding)
{
    read_track_properties();
}

void ControlTrack::read_track_properties()
{
    if (binding() == Binding::NoProperties)
        return;
    m_background = read_picture(u"Background");
    m_track = read_picture(u"Track");
    m_track_disabled = read_picture(u"TrackDisabled");
}

void ControlTrack::reload()
{
    Control::reload();
    read_track_properties();
    invalidate();
}

void ControlTrack::report_value(double value) { value_requested(*this, value); }

void ControlTrack::on_value_set() { pressed_changed(*this); }

void ControlTrack::set_value(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    // Compared after clamping, so 1.5 on a value already 1.0 raises nothing and does not repaint.
    if (value == m_value)
        return;
    m_value = value;
    on_value_set();
    invalidate();
}

void ControlTrack::on_primary_down(Point point, bool double_click)
{
    // A double click neither starts a drag nor reports.
    if (double_click)
        return;
    m_dragging = true;
    report_value(value_at(point));
}

void ControlTrack::on_pointer_move(Point point)
{
    if (m_dragging)
        report_value(value_at(point));
}

void ControlTrack::on_primary_up(Point, bool) { m_dragging = false; }

}
