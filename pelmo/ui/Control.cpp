/*
 * Implements the base control: the constructor reads the common skin properties through the
 * owner's Properties, keyed by the binding, checks that code-owned properties are absent from the
 * skin, and then registers with the owning Container, which the destructor undoes. Events bubble
 * unchanged to the owner, and most input hooks are empty defaults for derived classes. Visibility
 * and enabled state combine the control's own flag with the owner's, and each change re-checks
 * whether the control may keep or take the focus. Repaints and the single per-control timer go
 * through the owner's form; without a form both are skipped.
 */
#include "pelmo/ui/Control.h"

#include <array>
#include <utility>

#include "pelmo/platform/window/Input.h"
#include "pelmo/system/Log.h"
#include "pelmo/ui/Container.h"
#include "pelmo/ui/Form.h"

namespace pelmo {

namespace {

// A forbidden property read with this default is absent from the skin.
constexpr int absent_int = 199901;
constexpr std::u16string_view absent_string = u"199901";

}

// Case-sensitive whole-text match over the five names: u"RATIO" gives Ratio, while u"ratio" or the
// empty text read for a missing property gives MinSide.
Anchor anchor_by_name(std::u16string_view name)
{
    static constexpr std::array<std::pair<std::u16string_view, Anchor>, 5> anchors { {
        { u"MIN_SIDE", Anchor::MinSide },
        { u"BOTH_SIDE", Anchor::BothSide },
        { u"MAX_SIDE", Anchor::MaxSide },
        { u"RATIO", Anchor::Ratio },
        { u"CENTER", Anchor::Center },
    } };
    for (const auto& [anchor_name, anchor] : anchors) {
        if (anchor_name == name)
            return anchor;
    }
    return Anchor::MinSide;
}

Control::Control(Container& owner, std::u16string_view name, Binding binding)
    : m_binding(binding)
    , m_owner(owner)
{
    // A Nameless control keeps the text as its template name and leaves m_name empty, so
    // property_key picks the template name and name-based command matching sees nothing.
    if (binding == Binding::Nameless)
        m_template_name = name;
    else
        m_name = name;
    // NoProperties controls read nothing here and keep the field initialisers, such as a zero
    // z-order and MinSide anchors.
    if (binding != Binding::NoProperties) {
        read_common_properties();
        // Checked once per construction, in the order of the common properties.
        check_forbidden_int(u"Visible");
        check_forbidden_int(u"Enabled");
        check_forbidden_int(u"Gestures");
        // ZOrder is read rather than forbidden, so it is stored before the owner registers the
        // control.
        m_z_order = read_int(u"ZOrder", 0);
        check_forbidden_int(u"WantFocus");
    }
    // Registration comes last, so the owner sees the skin z-order, tab order and rectangles
    // already stored; derived constructors still run after this call.
    owner.add_child(*this);
}

Control::~Control() { m_owner.remove_child(*this); }

// Shared by the constructor and reload, so a skin change re-reads exactly these values; a missing
// Position or Size leaves {0, 0}.
void Control::read_common_properties()
{
    m_cursor = read_cursor(u"Cursor", SystemCursor::None);
    m_anchor_x = anchor_by_name(read_text(u"AnchorX", u""));
    m_anchor_y = anchor_by_name(read_text(u"AnchorY", u""));
    m_focus_picture = read_picture(u"Focus");
    m_tab_order = read_int(u"TabOrder", 0);
    m_skin_position = read_point(u"Position", { 0, 0 });
    m_skin_size = read_size(u"Size", { 0, 0 });
}

// ---- Events ----

bool Control::clicked(Control& sender) { return m_owner.clicked(sender); }
// Like every forwarding event here, the owner's answer is returned unchanged, so an event a
// control does not override is judged handled or not by its container.
bool Control::grid_event_a(Control& sender, int row, int column)
{
    return m_owner.grid_event_a(sender, row, column);
}
bool Control::context_menu_requested(Control& sender, int row, int column, Point point)
{
    return m_owner.context_menu_requested(sender, row, column, point);
}
bool Control::editor_closed(Control& sender, int row, int column, bool accepted)
{
    return m_owner.editor_closed(sender, row, column, accepted);
}
bool Control::reserved_12(Control& sender, intptr_t value) { return m_owner.reserved_12(sender, value); }
bool Control::scroll_changed(Control& sender) { return m_owner.scroll_changed(sender); }
bool Control::command(std::u16string_view name) { return m_owner.command(name); }
bool Control::value_requested(Control& sender, double value)
{
    return m_owner.value_requested(sender, value);
}
bool Control::pressed_changed(Control& sender) { return m_owner.pressed_changed(sender); }
bool Control::text_changed(Control& sender) { return m_owner.text_changed(sender); }
bool Control::grid_event_b(Control& sender, int row, int column)
{
    return m_owner.grid_event_b(sender, row, column);
}
bool Control::grid_event_c(Control& sender, int row, int column)
{
    return m_owner.grid_event_c(sender, row, column);
}
bool Control::checked_changed(Control& sender) { return m_owner.checked_changed(sender); }
bool Control::grid_event_d(Control& sender, int row, int column)
{
    return m_owner.grid_event_d(sender, row, column);
}
// Not forwarded: take_focus raises focus_taken on the owner directly, and a control answering for
// itself reports nothing handled.
bool Control::focus_taken() { return false; }
bool Control::menu_opening(MenuItem& menu) { return m_owner.menu_opening(menu); }
bool Control::reserved_24(Control& sender, intptr_t value) { return m_owner.reserved_24(sender, value); }

// ---- Virtual operations ----

void Control::set_z_order(int z_order)
{
    m_z_order = z_order;
    // Each call re-sorts the owner's children at once, so the owner's order matches the new value
    // as soon as this returns.
    m_owner.sort_children();
}

void Control::set_want_focus(bool want_focus)
{
    m_want_focus = want_focus;
    // Only a control that currently holds the owner's focus hands it on; turning the wish back on
    // never grabs the focus.
    if (!want_focus && m_owner.focused() == this)
        m_owner.move_focus_from_leaving(*this);
}

bool Control::wants_focus() const { return m_want_focus; }
bool Control::on_form_activated() { return false; }
void Control::on_focus_gained() { invalidate(); }
void Control::on_focus_lost(Control*) { invalidate(); }
void Control::on_visible_changed(bool) { }
void Control::set_gestures(bool gestures) { m_gestures = gestures; }
bool Control::wants_gesture(Point) const { return m_gestures; }
void Control::on_enabled_changed(bool) { }

void Control::paint(platform::DeviceContext& dc, const Rect&)
{
    // Uses the current position and size, not the skin values, and draws nothing unless the owner
    // reports this control focused.
    if (m_owner.is_focused(this))
        m_focus_picture.draw(dc, m_position, m_size);
}

SystemCursor Control::get_cursor() const { return m_cursor; }
bool Control::contains_point(Point point) const { return rect().contains(point); }
void Control::on_pointer_enter() { }
void Control::on_pointer_move(Point) { }
void Control::on_pointer_leave(Control*) { }
void Control::on_primary_down(Point, bool) { }
void Control::on_primary_up(Point, bool) { }
void Control::on_context_down(Point, bool) { }
void Control::on_context_up(Point, bool) { }
void Control::on_secondary_down(Point, bool) { }
void Control::on_secondary_up(Point, bool) { }
void Control::reserved_pointer(Point, intptr_t) { }
bool Control::on_wheel(Point, int) { return false; }
bool Control::on_text(std::u16string_view) { return false; }
bool Control::on_keydown(Key) { return false; }
bool Control::on_keyup(Key) { return false; }
void Control::on_own_timer() { }

void Control::on_timer(TimerId id)
{
    // Timer ids come from the whole form, so this filters for the control's own one; the zero test
    // keeps a control with no timer (m_timer_id 0) from reacting to an id of 0.
    if (id != 0 && id == m_timer_id)
        on_own_timer();
}

void Control::set_rect(Point position, Size size)
{
    if (position == m_position && size == m_size)
        return;
    // The old rectangle is invalidated before store_rect and the new one after it, so both the
    // vacated and the newly covered areas repaint; each call is skipped while hidden.
    invalidate();
    store_rect(position, size);
    invalidate();
}

// Reports the skin size, not the current size, however the layout has resized the control.
Size Control::get_min_size() const { return m_skin_size; }

void Control::reload()
{
    // Unlike construction, this repeats no forbidden-property checks, so an unsupported value is
    // reported only when the control is built.
    if (m_binding != Binding::NoProperties) {
        read_common_properties();
        m_z_order = read_int(u"ZOrder", 0);
    }
}

int Control::reserved_last() { return 0; }

// ---- State ----

bool Control::can_take_focus() const { return is_visible() && is_enabled() && wants_focus(); }

// A focused control that can no longer take the focus makes the owner move it on; otherwise, with
// take_if_free, a control that can take the focus takes it only when the owner has no focused
// control at all.
void Control::focus_after_change(bool take_if_free)
{
    if (m_owner.focused() == this) {
        if (!can_take_focus())
            m_owner.move_focus_from_leaving(*this);
    } else if (take_if_free && !m_owner.focused() && can_take_focus()) {
        m_owner.set_focus(this);
    }
}

void Control::set_visible(bool visible)
{
    // Comparing effective visibility before and after means hooks fire only on a real change: with
    // the owner hidden, flipping the flag changes nothing, so on_visible_changed is not called.
    bool was_visible = is_visible();
    m_visible = visible;
    bool now_visible = is_visible();
    if (was_visible != now_visible) {
        on_visible_changed(now_visible);
        // Once hidden, invalidate would skip, yet the former area must repaint; invalidate_always
        // covers hiding and showing alike.
        invalidate_always();
    }
    // Passes true: a control that becomes visible while the owner has no focus takes it.
    focus_after_change(true);
}

// Hiding the owner makes this false without touching m_visible, which visible_flag still reports.
bool Control::is_visible() const { return m_visible && m_owner.is_visible(); }

void Control::set_enabled(bool enabled)
{
    bool was_enabled = is_enabled();
    m_enabled = enabled;
    bool now_enabled = is_enabled();
    if (was_enabled != now_enabled) {
        on_enabled_changed(now_enabled);
        invalidate();
    }
    // Passes false: enabling a control never pulls the focus to it, though disabling a focused one
    // still moves the focus away.
    focus_after_change(false);
}

bool Control::is_enabled() const { return m_enabled && m_owner.is_enabled(); }
bool Control::is_focused() const { return m_owner.is_focused(this); }
bool Control::is_hovered() const { return m_owner.hovered() == this; }

void Control::take_focus()
{
    // The focus is set before focus_taken is raised, so the owner's handler already sees this
    // control focused.
    m_owner.set_focus(this);
    m_owner.focus_taken();
}

void Control::invalidate()
{
    if (is_visible())
        invalidate_always();
}

void Control::invalidate_always()
{
    if (Form* f = form())
        f->invalidate(rect());
}

void Control::start_timer(double seconds)
{
    // Stopping first kills any running timer; if the owner has no form, m_timer_id stays 0 and no
    // timer runs.
    stop_timer();
    if (Form* f = form())
        m_timer_id = f->set_timer(seconds);
}

void Control::stop_timer()
{
    // The id is cleared even without a form, so on_timer stops matching it.
    if (m_timer_id == 0)
        return;
    if (Form* f = form())
        f->kill_timer(m_timer_id);
    m_timer_id = 0;
}

bool Control::is_modifier_down(Modifier modifier)
{
    switch (modifier) {
    case Modifier::Shift:
        return platform::is_key_down(platform::VK_SHIFT);
    case Modifier::Ctrl:
        return platform::is_key_down(platform::VK_CONTROL);
    case Modifier::Alt:
        // VK_MENU is the platform's code for the Alt key.
        return platform::is_key_down(platform::VK_MENU);
    }
    return false;
}

std::u16string Control::text(std::u16string_view key, std::u16string_view fallback) const
{
    return properties().translate(key, fallback);
}

Form* Control::form() const { return m_owner.form(); }
Properties& Control::properties() const { return m_owner.properties(); }

// ---- Property reads ----

std::u16string_view Control::property_section() const
{
    // Nameless controls read from the empty section, so every control with the same template name
    // reads the same properties.
    return m_binding == Binding::Nameless ? std::u16string_view() : std::u16string_view(m_owner.name());
}

std::u16string_view Control::property_key() const
{
    return m_binding == Binding::Nameless ? m_template_name : m_name;
}

int Control::read_int(std::u16string_view property, int fallback) const
{
    return properties().get_int(property_section(), property_key(), property, fallback);
}

int Control::read_scaled_int(std::u16string_view property, int fallback) const
{
    return properties().get_scaled_int(property_section(), property_key(), property, fallback);
}

std::u16string Control::read_text(std::u16string_view property, std::u16string_view fallback) const
{
    return properties().get_text(property_section(), property_key(), property, fallback);
}

Point Control::read_point(std::u16string_view property, Point fallback) const
{
    return properties().get_point(property_section(), property_key(), property, fallback);
}

Size Control::read_size(std::u16string_view property, Size fallback) const
{
    // Sizes are read with the point reader: width and height map to x and y in both directions.
    Point p = read_point(property, { fallback.width, fallback.height });
    return { p.x, p.y };
}

Picture Control::read_picture(std::u16string_view property, const Picture& fallback) const
{
    return properties().get_picture(property_section(), property_key(), property, fallback);
}

SkinColor Control::read_color(std::u16string_view property, SkinColor fallback) const
{
    return properties().get_color(property_section(), property_key(), property, fallback);
}

Font Control::read_font(std::u16string_view property, const Font& fallback) const
{
    return properties().get_font(property_section(), property_key(), property, fallback);
}

SystemCursor Control::read_cursor(std::u16string_view property, SystemCursor fallback) const
{
    return properties().get_cursor(property_section(), property_key(), property, fallback);
}

void Control::check_forbidden_int(std::u16string_view property) const
{
    // With the sentinel as the default, an absent property returns it unchanged, and any other
    // result means the skin set a value.
    if (m_binding != Binding::NoProperties && read_int(property, absent_int) != absent_int)
        report_unsupported(u"Count Property", property);
}

void Control::check_forbidden_string(std::u16string_view property) const
{
    if (m_binding != Binding::NoProperties && read_text(property, absent_string) != absent_string)
        report_unsupported(u"String Property", property);
}

void Control::report_unsupported(std::u16string_view kind, std::u16string_view property) const
{
    // For section u"Main", control u"Ok" and an int property u"Visible", the text is "Form
    // {Main}\nControl {Ok}\nCount Property {Visible}\n".
    std::u16string text = u"Form {" + std::u16string(property_section()) + u"}\n" + u"Control {"
        + std::u16string(property_key()) + u"}\n" + std::u16string(kind) + u" {" + std::u16string(property)
        + u"}\n";
    // Always logged; the message box appears only when a form exists.
    log() << u"Unsupported: " << text;
    if (Form* f = form())
        f->message_box(u"Unsupported", text);
}

void Control::store_rect(Point position, Size size)
{
    // No comparison and no invalidation: the caller decides what to repaint.
    m_position = position;
    m_size = size;
}

}
