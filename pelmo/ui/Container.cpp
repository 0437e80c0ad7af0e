/*
 * Builds a container from its skin section, reading its design size and making the automatic
 * controls, then keeps the children sorted by z-order for layout, painting, reload and state
 * changes. Each event handler passes the call to the parent control and returns false when there
 * is no parent. Layout maps each child's skin rectangle onto the container's current rectangle,
 * one axis at a time, according to the child's anchor. Reload, visibility, enabling, layout and
 * timers walk a copy of the child list, because a child's handler may add or remove children.
 */
#include "pelmo/ui/Container.h"

#include <algorithm>

#include "pelmo/system/DeviceFacts.h"
#include "pelmo/ui/AutoControls.h"

namespace pelmo {

Container::Container(Properties& properties, std::u16string_view name, Binding binding, Control* parent,
    Form* form, AutoControls auto_controls)
    : m_binding(binding)
    , m_properties(properties)
    , m_parent(parent)
    , m_form(form)
{
    // A nameless binding stores the name only as the alternate name, so m_name stays empty and
    // reads_section() is false: no size is read and no automatic controls are made.
    if (binding == Binding::Nameless)
        m_alt_name = name;
    else
        m_name = name;
    read_skin_size();
    // The size starts equal to the skin size, so until layout() is called every anchored child
    // keeps its skin geometry (S equals O in lay_out_axis).
    m_size = m_skin_size;
    if (auto_controls == AutoControls::Now)
        create_auto_controls();
}

// Only the automatic controls are owned here; application controls must already be destroyed.
Container::~Container() { delete_auto_controls(); }

bool Container::reads_section() const { return m_binding != Binding::NoProperties && !m_name.empty(); }

void Container::read_skin_size()
{
    if (!reads_section())
        return;
    // The size falls back to (0,0) when the section lacks it; on a smartphone SizeNoButtons
    // replaces it, and falls back to Size itself.
    Point size = m_properties.get_form_point(m_name, u"Size", { 0, 0 });
    // A smartphone has no on-screen buttons row: its own size when the
    // section gives one.
    if (is_smartphone())
        size = m_properties.get_form_point(m_name, u"SizeNoButtons", size);
    m_skin_size = { size.x, size.y };
}

void Container::create_auto_controls()
{
    if (!reads_section())
        return;
    // Entries are read by index, in skin order.
    uint32_t count = m_properties.auto_control_count(m_name);
    for (uint32_t i = 0; i < count; ++i) {
        auto [control_name, kind] = m_properties.auto_control(m_name, i);
        AutoControlCreator creator = auto_control_creator(kind);
        if (!creator)
            continue; // the application makes controls of other kinds itself
        std::unique_ptr<Control> control = creator(*this, control_name);
        if (!control)
            continue;
        // Automatic controls never become focus candidates.
        control->set_want_focus(false);
        m_auto_controls.push_back(std::move(control));
    }
}

void Container::delete_auto_controls()
{
    while (!m_auto_controls.empty()) {
        // Each control leaves the vector before its destructor runs, and controls go in reverse
        // order of creation.
        std::unique_ptr<Control> last = std::move(m_auto_controls.back());
        m_auto_controls.pop_back();
        last.reset();
    }
}

// ---- Events: passed on to the parent control ----

bool Container::clicked(Control& sender) { return m_parent && m_parent->clicked(sender); }
bool Container::grid_event_a(Control& sender, int row, int column)
{
    return m_parent && m_parent->grid_event_a(sender, row, column);
}
bool Container::context_menu_requested(Control& sender, int row, int column, Point point)
{
    return m_parent && m_parent->context_menu_requested(sender, row, column, point);
}
bool Container::editor_closed(Control& sender, int row, int column, bool accepted)
{
    return m_parent && m_parent->editor_closed(sender, row, column, accepted);
}
bool Container::reserved_12(Control& sender, intptr_t value)
{
    return m_parent && m_parent->reserved_12(sender, value);
}
bool Container::scroll_changed(Control& sender) { return m_parent && m_parent->scroll_changed(sender); }
bool Container::command(std::u16string_view name) { return m_parent && m_parent->command(name); }
bool Container::value_requested(Control& sender, double value)
{
    return m_parent && m_parent->value_requested(sender, value);
}
bool Container::pressed_changed(Control& sender) { return m_parent && m_parent->pressed_changed(sender); }
bool Container::text_changed(Control& sender) { return m_parent && m_parent->text_changed(sender); }
bool Container::grid_event_b(Control& sender, int row, int column)
{
    return m_parent && m_parent->grid_event_b(sender, row, column);
}
bool Container::grid_event_c(Control& sender, int row, int column)
{
    return m_parent && m_parent->grid_event_c(sender, row, column);
}
bool Container::checked_changed(Control& sender) { return m_parent && m_parent->checked_changed(sender); }
bool Container::grid_event_d(Control& sender, int row, int column)
{
    return m_parent && m_parent->grid_event_d(sender, row, column);
}
bool Container::focus_taken() { return m_parent && m_parent->focus_taken(); }
bool Container::menu_opening(MenuItem& menu) { return m_parent && m_parent->menu_opening(menu); }
bool Container::reserved_24(Control& sender, intptr_t value)
{
    return m_parent && m_parent->reserved_24(sender, value);
}

// ---- Children ----

void Container::add_child(Control& control)
{
    // With z-orders [1,2,2,3] and a new child of z-order 2, the insertion point is index 1, before
    // the existing 2s: it paints beneath them and child_at finds them first.
    auto at = std::find_if(m_children.begin(), m_children.end(),
        [&](const Control* child) { return child->z_order() >= control.z_order(); });
    m_children.insert(at, &control);
    // The child is placed at once, using the container's current position and size.
    lay_out_child(control);
}

void Container::remove_child(Control& control)
{
    // Focus is dropped without calling on_focus_lost, so no pointer into the state still refers to
    // the removed control.
    if (m_focused == &control)
        m_focused = nullptr;
    if (m_hovered == &control)
        m_hovered = nullptr;
    if (m_first_press == &control)
        m_first_press = nullptr;
    // Releasing the capture also clears the button flags, so the next press picks a new target.
    if (m_captured == &control) {
        m_captured = nullptr;
        m_button_down = {};
    }
    control.stop_timer();
    std::erase(m_children, &control);
}

void Container::sort_children()
{
    // Stable, so children with equal z-order keep the order add_child gave them.
    std::stable_sort(m_children.begin(), m_children.end(),
        [](const Control* a, const Control* b) { return a->z_order() < b->z_order(); });
}

Control* Container::find_child(std::u16string_view name) const
{
    for (Control* child : m_children) {
        if (child->name() == name)
            return child;
    }
    return nullptr;
}

void Container::on_timer(TimerId id)
{
    // A timer handler may add or remove controls.
    std::vector<Control*> children = m_children;
    for (Control* child : children) {
        // A child removed by an earlier handler in this loop gets no call; a child added during
        // the loop waits for the next timer.
        if (std::find(m_children.begin(), m_children.end(), child) != m_children.end())
            child->on_timer(id);
    }
}

// ---- Layout and painting ----

namespace {

// One axis of a child's rectangle: container position P and size S,
// skin extent O, child skin position p and size s.
void lay_out_axis(Anchor anchor, int P, int S, int O, int p, int s, int& position, int& size)
{
    // Example: P=10, S=200, O=100, p=20, s=30. MinSide keeps the offset and size: position 30,
    // size 30.
    size = s;
    position = P + p;
    switch (anchor) {
    case Anchor::MinSide:
        break;
    case Anchor::BothSide:
        // BothSide keeps both margins and stretches: size 30+200-100 = 130.
        size = s + S - O;
        break;
    case Anchor::MaxSide:
        // MaxSide keeps the distance to the far edge: 10+200+20-100 = 130, so the right edge is at
        // 160, 50 from the container's edge, as in the skin.
        position = P + S + p - O;
        break;
    case Anchor::Ratio:
        if (O != 0) {
            // Ratio scales both edges: position 10+40 = 50, size 100-40 = 60. Taking the size as
            // the difference of the scaled edges keeps neighbouring Ratio children touching
            // despite rounding.
            position = P + (S * p) / O;
            size = (S * (p + s)) / O - (S * p) / O;
        }
        break;
    case Anchor::Center:
        // Center scales the child's midpoint and keeps its size: (200*35)/100+10-15 = 65. With O
        // zero, Ratio and Center keep the MinSide result.
        if (O != 0)
            position = (S * (p + s / 2)) / O + P - s / 2;
        break;
    }
}

}

void Container::lay_out_child(Control& child)
{
    Point position;
    Size size;
    // The two axes are independent: each uses its own anchor.
    lay_out_axis(child.anchor_x(), m_position.x, m_size.width, m_skin_size.width, child.skin_position().x,
        child.skin_size().width, position.x, size.width);
    lay_out_axis(child.anchor_y(), m_position.y, m_size.height, m_skin_size.height, child.skin_position().y,
        child.skin_size().height, position.y, size.height);
    child.set_rect(position, size);
}

void Container::layout(Point position, Size size)
{
    m_position = position;
    m_size = size;
    // Children are placed topmost first.
    std::vector<Control*> children = m_children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        lay_out_child(**it);
}

void Container::paint(platform::DeviceContext& dc, const Rect& dirty)
{
    // Children are painted lowest z-order first, so higher ones cover them. Each child gets the
    // whole dirty rectangle, not its overlap with it.
    for (Control* child : m_children) {
        if (child->is_visible() && !child->rect().intersect(dirty).is_empty())
            child->paint(dc, dirty);
    }
}

void Container::reload()
{
    // The old automatic controls go before the section is read again, so the new set matches the
    // updated section.
    delete_auto_controls();
    read_skin_size();
    create_auto_controls();
    std::vector<Control*> children = m_children;
    for (Control* child : children)
        child->reload();
    // Reloading may change z-orders, so the list is sorted again before the layout.
    sort_children();
    // The children's skin rectangles may have changed: place them again.
    layout(m_position, m_size);
}

// ---- Visibility and enabling ----

void Container::set_visible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    std::vector<Control*> children = m_children;
    for (Control* child : children) {
        // Only children whose own visible flag is set are told of the change.
        if (child->visible_flag())
            child->on_visible_changed(visible);
    }
}

void Container::set_enabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled) {
        // Disabling ends hover and any capture. The captured child gets all three button-up events
        // at the last pointer position, whichever buttons were down, so it is not left pressed.
        set_hovered(nullptr);
        if (Control* captured = m_captured) {
            captured->on_primary_up(m_last_pointer, false);
            captured->on_secondary_up(m_last_pointer, false);
            captured->on_context_up(m_last_pointer, false);
            m_captured = nullptr;
            m_button_down = {};
        }
    }
    std::vector<Control*> children = m_children;
    for (Control* child : children) {
        // Only children whose own enabled flag is set are notified, and they are invalidated so
        // they repaint.
        if (child->enabled_flag()) {
            child->on_enabled_changed(enabled);
            child->invalidate();
        }
    }
}

}
