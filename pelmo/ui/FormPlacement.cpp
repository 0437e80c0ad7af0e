// Where a form's window goes: its required size and the placement modes.

#include <algorithm>

#include "pelmo/platform/window/InputPanel.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/DeviceFacts.h"
#include "pelmo/ui/Form.h"

namespace pelmo {

namespace {

// One axis of the placement: the window's position and size.
struct Span {
    int position;
    int size;
};

// Returns one axis's position and size. Centring 200 in a work area of 240 at origin 0 gives
// position 20. WorkAreaEnd with origin 26, size 294 and required 200 gives 120. Keep keeps the
// current position and grows the size to at least required.
Span place_axis(Placement mode, int required, int skin_position, int work_origin, int work_size,
    int reference_position, int reference_size, int current_position, int current_size)
{
    switch (mode) {
    case Placement::FromSkin:
        return { skin_position, required };
    case Placement::CenterInWorkArea:
        return { work_origin + (work_size - required) / 2, required };
    case Placement::CenterOnParent:
        return { reference_position + (reference_size - required) / 2, required };
    case Placement::FillWorkArea:
        return { work_origin, std::max(required, work_size) };
    case Placement::WorkAreaStart:
        return { work_origin, required };
    case Placement::WorkAreaEnd:
        return { work_origin + work_size - required, required };
    case Placement::Keep:
        break;
    }
    return { current_position, std::max(current_size, required) };
}

}

Size Form::required_size() const
{
    Size required = skin_size();
    for (const Control* child : children()) {
        // Each child needs the form's skin size plus what its minimum size exceeds its own skin
        // size by: a 240-wide form with a child of skin width 200 and minimum 230 needs 270.
        Size grown = { skin_size().width + child->get_min_size().width - child->skin_size().width,
            skin_size().height + child->get_min_size().height - child->skin_size().height };
        // Only axes on which the child is anchored on both sides count, and the result never falls
        // below the skin size.
        if (child->anchor_x() == Anchor::BothSide)
            required.width = std::max(required.width, grown.width);
        if (child->anchor_y() == Anchor::BothSide)
            required.height = std::max(required.height, grown.height);
    }
    return required;
}

void Form::place()
{
    Size required = required_size();
    // Nothing moves while either axis is Keep or the form has no size yet.
    if (m_start_position_x == Placement::Keep || m_start_position_y == Placement::Keep || size() == Size {})
        return;

    platform::Size screen = platform::screen_pixels();
    WorkArea work = default_work_area(screen.width, screen.height);
    Point origin { work.x, work.y };
    Size area { work.width, work.height };
    if (!is_smartphone()) {
        platform::InputPanelInfo panel = platform::input_panel_info();
        if (panel.shown)
            area = { panel.visible_desktop.right, panel.visible_desktop.bottom - work.y };
    }

    Point reference_position = origin;
    Size reference_size = area;
    if (m_parent_form) {
        // With a parent form, CenterOnParent centres on the parent's window rectangle instead of
        // the area.
        Rect parent = platform::get_window_rect(m_parent_form->window());
        reference_position = { parent.left, parent.top };
        reference_size = { parent.width(), parent.height() };
    }

    Point skin_position {};
    if (m_start_position_x == Placement::FromSkin || m_start_position_y == Placement::FromSkin)
        skin_position = properties().get_form_point(name(), u"Position", { 0, 0 });
    Rect now = platform::get_window_rect(window());

    Span x = place_axis(m_start_position_x, required.width, skin_position.x, origin.x, area.width,
        reference_position.x, reference_size.width, now.left, size().width);
    Span y = place_axis(m_start_position_y, required.height, skin_position.y, origin.y, area.height,
        reference_position.y, reference_size.height, now.top, size().height);
    platform::move_window(window(), x.position, y.position, x.size, y.size, true);
    // The program's own top-level form: what lies around it (a screen
    // larger than its layout) shows its background.
    if (!m_parent_form)
        platform::set_desktop_color(background_colour());
}

// The colour the form's background shows (its middle), for what lies
// around a form smaller than the screen.
platform::Color Form::background_colour() const
{
    platform::Bitmap sample;
    // A failed 1x1 bitmap gives black.
    if (!sample.create(1, 1, platform::rgb(0, 0, 0)))
        return platform::rgb(0, 0, 0);
    platform::DeviceContext dc(&sample);
    const Size whole = size();
    // The shift puts the form's middle pixel at the sample's (0,0): for a 240x320 form, the pixel
    // at (120,160).
    dc.set_origin({ -whole.width / 2, -whole.height / 2 });
    background().draw(dc, { 0, 0 }, whole);
    return sample.at(0, 0);
}

}
