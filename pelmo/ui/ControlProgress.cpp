/*
 * Maps the track's value to a filled rectangle and a thumb rectangle along one of four
 * orientations, and maps a point back to a value. Painting draws one picture over the whole
 * control, the other over filled_rect, then the thumb over thumb_rect. The travel is the length
 * minus TrackSize, so the thumb stays inside the control at both ends.
 */
#include "pelmo/ui/ControlProgress.h"

#include <algorithm>

namespace pelmo {

ControlProgress::ControlProgress(Container& owner, std::u16string_view name, Binding binding)
    : ControlTrack(owner, name, binding)
{
    read_progress_properties();
}

void ControlProgress::read_progress_properties()
{
    if (binding() == Binding::NoProperties)
        return;
    m_progress = read_picture(u"Progress");
    m_orientation = read_int(u"Orientation", LeftToRight);
    // TrackSize is read scaled, like the control's own geometry.
    m_track_size = read_scaled_int(u"TrackSize", 0);
}

void ControlProgress::reload()
{
    ControlTrack::reload();
    read_progress_properties();
    invalidate();
}

// Orientations 0 and 3 draw the background whole and the progress over the
// filled part; 1 and 2 draw the progress whole and the background over the
// part that is not filled, which lies before the thumb.
Rect ControlProgress::filled_rect() const
{
    const int x = position().x, y = position().y, w = size().width, h = size().height, t = m_track_size;
    const double v = value();
    switch (m_orientation) {
    case TopDown:
        return { x, y, x + w, y + int((h - t) * v) };
    case RightToLeft:
        // The reversed orientations return the unfilled part before the thumb, hence 1 - v: width
        // 200, TrackSize 20 and value 0.25 give a part 135 wide with the thumb starting at x +
        // 135.
        return { x, y, x + int((w - t) * (1 - v)), y + h };
    case BottomUp:
        return { x, y, x + w, y + int((h - t) * (1 - v)) };
    default:
        // Width 200, TrackSize 20 and value 0.25 fill (200 - 20) * 0.25 = 45, and the thumb covers
        // x + 45 to x + 65; the int conversion drops fractions.
        return { x, y, x + int((w - t) * v), y + h };
    }
}

Rect ControlProgress::thumb_rect() const
{
    const int x = position().x, y = position().y, w = size().width, h = size().height, t = m_track_size;
    const double v = value();
    switch (m_orientation) {
    case TopDown:
        return Rect::from_size({ x, y + int((h - t) * v) }, { w, t });
    case RightToLeft:
        return Rect::from_size({ x + int((w - t) * (1 - v)), y }, { t, h });
    case BottomUp:
        return Rect::from_size({ x, y + int((h - t) * (1 - v)) }, { w, t });
    default:
        return Rect::from_size({ x + int((w - t) * v), y }, { t, h });
    }
}

void ControlProgress::paint(platform::DeviceContext& dc, const Rect& dirty)
{
    // TopDown and LeftToRight draw Background whole and Progress over the filled part; the other
    // two swap the pictures.
    const bool background_whole = m_orientation == TopDown || m_orientation == LeftToRight;
    const Picture& whole = background_whole ? background() : m_progress;
    const Picture& part = background_whole ? m_progress : background();
    whole.draw(dc, position(), size());
    const Rect filled = filled_rect();
    part.draw(dc, { filled.left, filled.top }, { filled.width(), filled.height() });
    const Rect thumb = thumb_rect();
    (is_enabled() ? track() : track_disabled())
        .draw(dc, { thumb.left, thumb.top }, { thumb.width(), thumb.height() });
    Control::paint(dc, dirty);
}

double ControlProgress::value_at(Point point) const
{
    const double x = position().x, y = position().y, w = size().width, h = size().height;
    const double t = m_track_size;
    double along = 0, length = 0;
    switch (m_orientation) {
    case TopDown:
        // The point is taken as the thumb's centre, hence the half TrackSize: x 0, width 200,
        // TrackSize 20 and point.x 100 give (100 - 10) / 180 = 0.5.
        along = point.y - y - t / 2;
        length = h - t;
        break;
    case RightToLeft:
        along = x + w - t / 2 - point.x;
        length = w - t;
        break;
    case BottomUp:
        along = y + h - t / 2 - point.y;
        length = h - t;
        break;
    default:
        along = point.x - x - t / 2;
        length = w - t;
        break;
    }
    // A TrackSize as long as the control or longer leaves no travel, and the value is 0 instead of
    // a division by zero.
    if (length <= 0)
        return 0;
    // Points before the start or past the end are held to 0 and 1.
    return std::clamp(along / length, 0.0, 1.0);
}

}
