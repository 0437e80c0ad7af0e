/*
 * Turns presses on one scroll bar part into changes of the owning bar's value: arrows step by the
 * bar's line, page zones by its page, and the thumb passes pointer moves on as drags. A press
 * steps once and starts the repeating timer, on_own_timer counts down and then steps on each tick
 * while the part stays pressed, and the release stops the timer.
 */
#include "pelmo/ui/ScrollBarPart.h"

#include "pelmo/ui/ControlScrollBar.h"

namespace pelmo {

ScrollBarPart::ScrollBarPart(ControlScrollBar& bar, Container& owner, Role role, std::u16string_view kind)
    : ControlButton(owner, kind, Binding::Nameless)
    , m_bar(bar)
    , m_role(role)
{
    set_want_focus(false);
}

int ScrollBarPart::picture_length(bool vertical) const
{
    const Size picture = ControlButtonBase::current_looks()[Normal].picture.size();
    return vertical ? picture.height : picture.width;
}

void ScrollBarPart::step()
{
    switch (m_role) {
    case Role::MinArrow:
        m_bar.set_value(m_bar.value() - m_bar.line());
        break;
    case Role::MaxArrow:
        m_bar.set_value(m_bar.value() + m_bar.line());
        break;
    case Role::PageBefore:
        m_bar.set_value(m_bar.value() - m_bar.page());
        break;
    case Role::PageAfter:
        m_bar.set_value(m_bar.value() + m_bar.page());
        break;
    case Role::Thumb:
        break;
    }
}

void ScrollBarPart::on_primary_down(Point point, bool double_click)
{
    ControlButton::on_primary_down(point, double_click);
    m_pointer = point;
    // Kept so a dragged thumb keeps the pressed point under the pointer: with the part at x=40 and
    // a press at x=47, a move to x=60 drags it to x=53.
    m_press_offset = { point.x - position().x, point.y - position().y };
    if (m_role == Role::Thumb)
        return;
    start_timer(repeat_interval);
    m_countdown = repeat_delay_ticks;
    step();
}

void ScrollBarPart::on_pointer_move(Point point)
{
    ControlButton::on_pointer_move(point);
    m_pointer = point;
    if (m_role == Role::Thumb && is_pressed())
        m_bar.drag_thumb({ point.x - m_press_offset.x, point.y - m_press_offset.y });
}

void ScrollBarPart::on_primary_up(Point point, bool double_click)
{
    stop_timer();
    ControlButton::on_primary_up(point, double_click);
}

void ScrollBarPart::on_own_timer()
{
    if (!is_pressed())
        return;
    // Starting from repeat_delay_ticks (5), the count reaches -1 on the sixth tick, which is the
    // first tick that steps again.
    --m_countdown;
    if (m_countdown >= 0 || !is_enabled())
        return;
    // A page zone shrinks as the thumb comes towards the pointer: once the
    // pointer is no longer over it, the thumb has arrived.
    const bool page = m_role == Role::PageBefore || m_role == Role::PageAfter;
    if (page && !rect().contains(m_pointer))
        return;
    step();
}

}
