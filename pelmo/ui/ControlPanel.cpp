/*
 * Builds the panel's inner container from the skin section named by FormTemplate, lays it out over
 * the panel and only then creates its automatic controls. Layout, reload, painting and every input
 * and state hook are passed on to the container, so the panel itself mainly draws a background.
 * Backgrounds come from the panel's own properties and are replaced by the section's when the
 * container has a name.
 */
#include "pelmo/ui/ControlPanel.h"

#include <algorithm>

namespace pelmo {

ControlPanel::ControlPanel(Container& owner, std::u16string_view name, Binding binding)
    : Control(owner, name, binding)
{
    std::u16string form_template;
    // Without properties the template stays empty, and an empty template gives a container without
    // properties.
    if (binding != Binding::NoProperties)
        form_template = read_text(u"FormTemplate", u"");
    // With AutoControls::Later the children are created only after the backgrounds are read and
    // the first layout to the panel's rectangle is done.
    m_container = std::make_unique<Container>(properties(), form_template,
        form_template.empty() ? Binding::NoProperties : Binding::Ordinary, this, form(),
        Container::AutoControls::Later);
    read_backgrounds();
    m_container->layout(position(), size());
    m_container->create_auto_controls();
}

ControlPanel::~ControlPanel() = default;

void ControlPanel::read_backgrounds()
{
    if (binding() == Binding::NoProperties)
        return;
    m_background = read_picture(u"Background");
    m_background_focus = read_picture(u"BackgroundFocus");
    // The container is named after the template; the section's pictures replace the panel's, which
    // remain the fallback when the section has none.
    const std::u16string& section = m_container->name();
    if (!section.empty()) {
        m_background = properties().get_form_picture(section, u"Background", m_background);
        m_background_focus = properties().get_form_picture(section, u"BackgroundFocus", m_background_focus);
    }
}

void ControlPanel::reload()
{
    Control::reload();
    // The template may have changed, so the container is renamed before it reloads; backgrounds
    // are read after that because they depend on the new name.
    if (binding() != Binding::NoProperties)
        m_container->set_name(read_text(u"FormTemplate", u""));
    m_container->reload();
    read_backgrounds();
    m_container->layout(position(), size());
    invalidate();
}

void ControlPanel::paint_panel(platform::DeviceContext& dc, const Rect& dirty)
{
    // BackgroundFocus is shown while the panel is focused, then the container's controls are
    // painted over it.
    const Picture& picture = is_focused() ? m_background_focus : m_background;
    picture.draw(dc, position(), size());
    m_container->paint(dc, dirty);
}

void ControlPanel::paint(platform::DeviceContext& dc, const Rect& dirty)
{
    paint_panel(dc, dirty);
    Control::paint(dc, dirty);
}

bool ControlPanel::contains_point(Point point) const
{
    // A point counts when any visible child takes it, even over a transparent part of the
    // background; otherwise the panel takes it only inside its rectangle where Background is not
    // transparent.
    for (const Control* child : m_container->children()) {
        if (child->is_visible() && child->contains_point(point))
            return true;
    }
    return Control::contains_point(point) && !m_background.is_transparent_at(point, position(), size());
}

void ControlPanel::set_rect(Point position, Size size)
{
    // An unchanged rectangle skips the relayout of the whole container.
    if (position == this->position() && size == this->size())
        return;
    Control::set_rect(position, size);
    m_container->layout(position, size);
}

Size ControlPanel::get_min_size() const
{
    // The section's size, grown by what its stretching children need.
    Size required = m_container->skin_size();
    // E.g. a section 200 wide with a child anchored on both sides, 150 wide in the skin but
    // needing 180, requires max(200, 200 + 180 - 150) = 230; children with other anchors add
    // nothing.
    const Size skin = m_container->skin_size();
    for (const Control* child : m_container->children()) {
        const Size need = child->get_min_size();
        const Size own = child->skin_size();
        if (child->anchor_x() == Anchor::BothSide)
            required.width = std::max(required.width, skin.width + need.width - own.width);
        if (child->anchor_y() == Anchor::BothSide)
            required.height = std::max(required.height, skin.height + need.height - own.height);
    }
    // The result is never smaller than the base control's minimum.
    const Size own = Control::get_min_size();
    return { std::max(own.width, required.width), std::max(own.height, required.height) };
}

bool ControlPanel::on_form_activated()
{
    // Only the container's focused control hears of the activation; without one the result is
    // false.
    Control* focused = m_container->focused();
    return focused && focused->on_form_activated();
}

void ControlPanel::on_focus_gained()
{
    // The container's focus state follows the panel's before the base handler runs.
    m_container->set_has_focus(true);
    Control::on_focus_gained();
}

void ControlPanel::on_focus_lost(Control* next)
{
    m_container->set_has_focus(false);
    Control::on_focus_lost(next);
}

// Visibility and enabled state are copied to the container instead of being handled here.
void ControlPanel::on_visible_changed(bool visible) { m_container->set_visible(visible); }

void ControlPanel::on_enabled_changed(bool enabled) { m_container->set_enabled(enabled); }

bool ControlPanel::wants_gesture(Point point) const { return m_container->gesture_at(point); }

// Pointer, wheel, text and key input reach the container unchanged, in the coordinates the panel
// receives, and the bool handlers return the container's answer.
void ControlPanel::on_pointer_move(Point point) { m_container->on_pointer_move(point); }

// The next control is dropped; the container only learns that the pointer left.
void ControlPanel::on_pointer_leave(Control*) { m_container->on_pointer_leave(); }

bool ControlPanel::on_wheel(Point point, int notches) { return m_container->on_wheel(point, notches); }

void ControlPanel::on_primary_down(Point point, bool double_click)
{
    m_container->on_primary_down(point, double_click);
}

void ControlPanel::on_primary_up(Point point, bool double_click)
{
    m_container->on_primary_up(point, double_click);
}

void ControlPanel::on_context_down(Point point, bool double_click)
{
    m_container->on_context_down(point, double_click);
}

void ControlPanel::on_context_up(Point point, bool double_click)
{
    m_container->on_context_up(point, double_click);
}

void ControlPanel::on_secondary_down(Point point, bool double_click)
{
    m_container->on_secondary_down(point, double_click);
}

void ControlPanel::on_secondary_up(Point point, bool double_click)
{
    m_container->on_secondary_up(point, double_click);
}

void ControlPanel::reserved_pointer(Point point, intptr_t value)
{
    m_container->reserved_pointer(point, value);
}

bool ControlPanel::on_text(std::u16string_view text) { return m_container->on_text(text); }

bool ControlPanel::on_keydown(Key key) { return m_container->on_keydown(key); }

bool ControlPanel::on_keyup(Key key) { return m_container->on_keyup(key); }

void ControlPanel::on_timer(TimerId id)
{
    // Timers reach both the base control and the container.
    Control::on_timer(id);
    m_container->on_timer(id);
}

}
