// Pointer routing and the focus chain of a container.

#include <algorithm>

#include "pelmo/platform/window/Screen.h"
#include "pelmo/ui/Container.h"
#include "pelmo/ui/SpatialFocus.h"

namespace pelmo {

namespace {

// None and Arrow both give the arrow, as does any value outside the listed cases, through the
// final return.
platform::Cursor platform_cursor(SystemCursor cursor)
{
    using platform::Cursor;
    switch (cursor) {
    case SystemCursor::IBeam:
        return Cursor::IBeam;
    case SystemCursor::Wait:
        return Cursor::Wait;
    case SystemCursor::SizeNWSE:
        return Cursor::SizeNWSE;
    case SystemCursor::SizeNESW:
        return Cursor::SizeNESW;
    case SystemCursor::SizeWE:
        return Cursor::SizeWE;
    case SystemCursor::SizeNS:
        return Cursor::SizeNS;
    case SystemCursor::SizeAll:
        return Cursor::SizeAll;
    case SystemCursor::No:
        return Cursor::No;
    case SystemCursor::Hand:
        return Cursor::Hand;
    case SystemCursor::AppStarting:
        return Cursor::AppStarting;
    case SystemCursor::Help:
        return Cursor::Help;
    case SystemCursor::None:
    case SystemCursor::Arrow:
        break;
    }
    return Cursor::Arrow;
}

}

// ---- Pointer ----

Control* Container::child_at(Point point) const
{
    // The search runs from the highest z-order down, the reverse of painting, so the control drawn
    // on top wins.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        if ((*it)->is_visible() && (*it)->contains_point(point))
            return *it;
    }
    return nullptr;
}

void Container::set_hovered(Control* control)
{
    if (control == m_hovered)
        return;
    Control* old = m_hovered;
    m_hovered = control;
    // The old control learns which control takes over.
    if (old)
        old->on_pointer_leave(control);
    // The leave handler may have changed the hover again; in that case the control is not told it
    // was entered.
    if (control && m_hovered == control)
        control->on_pointer_enter();
    // The cursor follows whatever is hovered after the handlers ran; with nothing hovered, the
    // arrow is shown.
    platform::set_cursor(platform_cursor(m_hovered ? m_hovered->get_cursor() : SystemCursor::None));
}

void Container::press(Button button, Point point, bool double_click)
{
    // Stored for set_enabled, which sends the button-up events there.
    m_last_pointer = point;
    // A press chooses a new target only when nothing is captured; while a button is held, other
    // presses go to the captured child.
    if (!m_captured) {
        Control* target = child_at(point);
        if (button == Button::Primary) {
            // The second press of a double click belongs to what the first
            // one pressed: when that has been replaced meanwhile (the first
            // click showed another stage in its place), it presses nothing.
            if (double_click && target != m_first_press)
                return;
            if (!double_click)
                m_first_press = target;
        }
        if (target) {
            // A disabled child under the point clears the hover and takes no capture, so the press
            // goes nowhere.
            if (target->is_enabled()) {
                set_hovered(target);
                m_captured = target;
                // The focus moves before the child's down handler runs.
                if (target->wants_focus())
                    set_focus(target);
            } else {
                set_hovered(nullptr);
            }
        }
    }
    Control* captured = m_captured;
    if (!captured)
        return;
    switch (button) {
    case Button::Primary:
        captured->on_primary_down(point, double_click);
        break;
    case Button::Secondary:
        captured->on_secondary_down(point, double_click);
        break;
    case Button::Context:
        captured->on_context_down(point, double_click);
        break;
    }
    // Unless the handler removed the control meanwhile.
    if (m_captured == captured)
        m_button_down[size_t(button)] = true;
}

void Container::release(Button button, Point point, bool double_click)
{
    m_last_pointer = point;
    Control* captured = m_captured;
    // A release with nothing captured is ignored.
    if (!captured)
        return;
    // The flag is cleared before the handler runs.
    m_button_down[size_t(button)] = false;
    switch (button) {
    case Button::Primary:
        captured->on_primary_up(point, double_click);
        break;
    case Button::Secondary:
        captured->on_secondary_up(point, double_click);
        break;
    case Button::Context:
        captured->on_context_up(point, double_click);
        break;
    }
    // The capture ends only when all three buttons are up. Example: primary down, then secondary
    // down, then primary up keeps the capture until secondary up.
    if (m_captured == captured && !m_button_down[0] && !m_button_down[1] && !m_button_down[2])
        m_captured = nullptr;
}

void Container::on_primary_down(Point point, bool double_click)
{
    press(Button::Primary, point, double_click);
}
void Container::on_primary_up(Point point, bool double_click)
{
    release(Button::Primary, point, double_click);
}
void Container::on_context_down(Point point, bool double_click)
{
    press(Button::Context, point, double_click);
}
void Container::on_context_up(Point point, bool double_click)
{
    release(Button::Context, point, double_click);
}
void Container::on_secondary_down(Point point, bool double_click)
{
    press(Button::Secondary, point, double_click);
}
bool Container::on_wheel(Point point, int notches)
{
    // The wheel ignores the capture: it goes to the enabled child under the pointer.
    Control* target = child_at(point);
    return target && target->is_enabled() && target->on_wheel(point, notches);
}

void Container::on_secondary_up(Point point, bool double_click)
{
    release(Button::Secondary, point, double_click);
}

void Container::on_pointer_move(Point point)
{
    m_last_pointer = point;
    // While captured, moves go only to the captured child and the hover is frozen, so dragging
    // outside it keeps it hot.
    if (m_captured) {
        m_captured->on_pointer_move(point);
        return;
    }
    Control* target = child_at(point);
    if (target && target->is_enabled()) {
        set_hovered(target);
        // The move is sent only if the enter handler left the child hovered.
        if (m_hovered == target)
            target->on_pointer_move(point);
    } else {
        set_hovered(nullptr);
    }
}

void Container::on_pointer_leave()
{
    // During a capture, leaving the container keeps the hover.
    if (!m_captured)
        set_hovered(nullptr);
}

void Container::reserved_pointer(Point point, intptr_t value)
{
    // The capture wins; otherwise the topmost child gets the call, enabled or not.
    if (Control* target = m_captured ? m_captured : child_at(point))
        target->reserved_pointer(point, value);
}

bool Container::gesture_at(Point point) const
{
    Control* target = child_at(point);
    // Unlike the pointer buttons, this does not check whether the child is enabled.
    return target && target->wants_gesture(point);
}

// ---- Focus ----

void Container::set_focus(Control* control)
{
    if (control == m_focused)
        return;
    // The focused control is recorded even while the container is inactive; controls are notified
    // only while it is active.
    Control* old = m_focused;
    if (m_has_focus && old)
        old->on_focus_lost(control);
    m_focused = control;
    if (m_has_focus && control)
        control->on_focus_gained();
}

bool Container::is_focused(const Control* control) const
{
    return m_has_focus && control && control == m_focused;
}

void Container::set_has_focus(bool has_focus)
{
    if (has_focus == m_has_focus)
        return;
    if (!has_focus) {
        // The flag is cleared first, so is_focused() is already false inside on_focus_lost.
        // m_focused is kept, so focus comes back to the same control.
        m_has_focus = false;
        if (m_focused)
            m_focused->on_focus_lost(nullptr);
        return;
    }
    // Choose the focused control first, while the container is still
    // inactive, so that it is told about the focus only once.
    if (!m_focused)
        move_focus(true);
    m_has_focus = true;
    if (m_focused)
        m_focused->on_focus_gained();
}

std::vector<Control*> Container::focus_candidates(Control* keep) const
{
    std::vector<Control*> candidates;
    for (Control* child : m_children) {
        // `keep` is taken even when it can no longer be focused, so its place in the tab order is
        // still known.
        if (child == keep || (child->wants_focus() && child->is_visible() && child->is_enabled()))
            candidates.push_back(child);
    }
    // Stable, so candidates with equal tab order stay in z-order.
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const Control* a, const Control* b) { return a->tab_order() < b->tab_order(); });
    return candidates;
}

namespace {

// Steps from the focused control through the candidates; `leaving` (a
// focused control that can no longer have the focus) only marks where
// the step starts. Returns the control to focus (null: none) and whether
// the step stayed inside the list (false: it wrapped).
std::pair<Control*, bool> step_focus(const std::vector<Control*>& candidates, Control* focused,
    Control* leaving, bool forward)
{
    // Example with [A,B,C]: from B forward gives C, inside; from C forward gives A, wrapped. With
    // leaving=B in [A,B], forward skips B and wraps to A. With [B] and leaving=B, it returns null.
    auto eligible = [&](Control* c) { return c != leaving; };
    auto first = std::find_if(candidates.begin(), candidates.end(), eligible);
    if (first == candidates.end())
        return { nullptr, false };
    auto last = std::find_if(candidates.rbegin(), candidates.rend(), eligible);
    auto at = std::find(candidates.begin(), candidates.end(), focused);
    // A focused control that is not in the list, or no focus at all, starts at the first candidate
    // (or the last going back), counted as inside.
    if (at == candidates.end())
        return { forward ? *first : *last, true };
    if (forward) {
        auto next = std::find_if(at + 1, candidates.end(), eligible);
        return next != candidates.end() ? std::pair { *next, true } : std::pair { *first, false };
    }
    auto before = std::find_if(std::make_reverse_iterator(at), candidates.rend(), eligible);
    return before != candidates.rend() ? std::pair { *before, true } : std::pair { *last, false };
}

}

bool Container::move_focus(bool forward)
{
    std::vector<Control*> candidates = focus_candidates(nullptr);
    auto [target, inside] = step_focus(candidates, m_focused, nullptr, forward);
    // The focus moves even on a wrap; only the return value reports it, so the form can handle
    // Tab. With no candidates, the focus is cleared.
    set_focus(target);
    return target && inside;
}

void Container::move_focus_from_leaving(Control& control)
{
    // The next candidate after the leaving control, in tab order.
    std::vector<Control*> candidates = focus_candidates(&control);
    // The wrap flag is ignored: the next candidate is focused, or none when the leaving control
    // was the only one.
    set_focus(step_focus(candidates, &control, &control, true).first);
}

// ---- Keys and text ----

bool Container::on_keydown(Key key)
{
    // The focused child sees every key first; navigation applies only to keys it did not handle.
    if (m_focused && m_focused->on_keydown(key))
        return true;
    switch (key) {
    case Key::Tab:
        // Tab with Ctrl or Alt is left to the form; Shift reverses the direction.
        if (Control::is_modifier_down(Modifier::Ctrl) || Control::is_modifier_down(Modifier::Alt))
            return false;
        return move_focus(!Control::is_modifier_down(Modifier::Shift));
    case Key::Down:
        return move_focus_towards(FocusDirection::Down);
    case Key::Up:
        return move_focus_towards(FocusDirection::Up);
    case Key::Left:
        return move_focus_towards(FocusDirection::Left);
    case Key::Right:
        return move_focus_towards(FocusDirection::Right);
    default:
        return false;
    }
}

bool Container::move_focus_towards(FocusDirection direction)
{
    const std::vector<Control*> candidates = focus_candidates(nullptr);
    if (m_focused) {
        // The neighbour is chosen among the same candidates that tab order uses.
        if (Control* next = spatial_neighbour(candidates, *m_focused, direction)) {
            set_focus(next);
            return true;
        }
    }
    const bool vertical = direction == FocusDirection::Up || direction == FocusDirection::Down;
    // Left and Right have no fallback in tab order.
    if (!vertical)
        return false;
    // Nothing lies that way. Where nothing lies the other way either (one
    // row, or nothing laid out yet), Up and Down walk the tab order, so a
    // row stays reachable from a phone's keypad; at the edge of a column
    // the focus stays and the key is left to the form.
    const FocusDirection opposite
        = direction == FocusDirection::Up ? FocusDirection::Down : FocusDirection::Up;
    // Something lies the other way, so this is the end of a column: the focus stays and the key is
    // reported as unhandled.
    if (m_focused && spatial_neighbour(candidates, *m_focused, opposite))
        return false;
    // Down steps forward and Up backward; this also applies when nothing is focused yet.
    return move_focus(direction == FocusDirection::Down);
}

// Key-ups and text go only to the focused child; without one they are unhandled.
bool Container::on_keyup(Key key) { return m_focused && m_focused->on_keyup(key); }

bool Container::on_text(std::u16string_view text) { return m_focused && m_focused->on_text(text); }

}
