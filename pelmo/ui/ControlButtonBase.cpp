/*
 * Implements the skinned push button on top of Control. Skin reads gather borders, six looks,
 * caption text, alignments and an action name, and painting, hit testing and the chosen look
 * follow the enabled, pressed, hovered and focused state. Pointer and key presses are stored in
 * separate flags, and a release that ends the press activates the button. An optional action
 * object receives the same input and state changes, can hide the button from drawing and hits, and
 * can refuse the focus.
 */
#include "pelmo/ui/ControlButtonBase.h"

#include "pelmo/ui/ButtonAction.h"
#include "pelmo/ui/Container.h"

namespace pelmo {

using platform::Point;

int horizontal_alignment_by_name(std::u16string_view name)
{
    if (name == u"CENTER")
        return 1;
    if (name == u"RIGHT")
        return 2;
    return 0;
}

int vertical_alignment_by_name(std::u16string_view name)
{
    if (name == u"VCENTER")
        return 1;
    if (name == u"BOTTOM")
        return 2;
    return 0;
}

ControlButtonBase::ControlButtonBase(Container& owner, std::u16string_view name, Binding binding)
    : Control(owner, name, binding)
{
    read_button_properties();
}

ControlButtonBase::~ControlButtonBase() = default;

// Later entries fall back to earlier ones, so order matters: with only Normal and Highlighted in
// the skin, NormalFocus, Pressed and Disabled copy Normal and HighlightedFocus copies Highlighted.
ControlButtonBase::Looks ControlButtonBase::read_looks(std::u16string_view prefix)
{
    auto named = [&](std::u16string_view look) { return std::u16string(prefix) + std::u16string(look); };
    const LookSource source = look_source();
    Looks looks;
    looks[Normal] = read_look(source, named(u"Normal"), default_look(properties()));
    looks[NormalFocus] = read_look(source, named(u"NormalFocus"), looks[Normal]);
    looks[Pressed] = read_look(source, named(u"Pressed"), looks[Normal]);
    looks[Highlighted] = read_look(source, named(u"Highlighted"), looks[Normal]);
    looks[HighlightedFocus] = read_look(source, named(u"HighlightedFocus"), looks[Highlighted]);
    looks[Disabled] = read_look(source, named(u"Disabled"), looks[Normal]);
    return looks;
}

void ControlButtonBase::read_button_properties()
{
    if (binding() == Binding::NoProperties)
        return;
    m_border_min = read_point(u"BorderMin", {});
    // BorderMax defaults to BorderMin, so a single BorderMin of (4, 2) gives equal borders on
    // opposite sides.
    m_border_max = read_point(u"BorderMax", m_border_min);
    m_looks = read_looks(u"");
    // The current text is the fallback, so a reload without a Text value keeps what set_text
    // stored.
    m_text = read_text(u"Text", m_text);
    // Missing alignments read as CENTER and VCENTER, which map to 1 and 1.
    m_h_alignment = horizontal_alignment_by_name(read_text(u"HAlignment", u"CENTER"));
    m_v_alignment = vertical_alignment_by_name(read_text(u"VAlignment", u"VCENTER"));
    m_action = button_action_by_name(read_text(u"Action", u""));
}

void ControlButtonBase::reload()
{
    Control::reload();
    read_button_properties();
    invalidate();
}

void ControlButtonBase::set_action_impl(std::unique_ptr<ControlButtonImpl> impl)
{
    // The old action leaves (unregistering itself) before the new one comes.
    m_action_impl.reset();
    m_action_impl = std::move(impl);
    invalidate();
}

void ControlButtonBase::set_text(std::u16string_view text)
{
    if (text == m_text)
        return;
    m_text = text;
    if (m_action_impl)
        m_action_impl->on_text_changed(m_text);
    invalidate();
}

void ControlButtonBase::activate(Point)
{
    if (m_action_impl)
        m_action_impl->on_click();
    // The action runs before the clicked event starts up the owner chain.
    clicked(*this);
}

void ControlButtonBase::click()
{
    // Disabled buttons ignore this, which also covers command() and key releases that come through
    // here.
    if (!is_enabled())
        return;
    // Activates at the rectangle's centre: position (10, 20) and size (31, 9) give (25, 24), the
    // halves truncated by int().
    activate({ position().x + int(size().width * 0.5), position().y + int(size().height * 0.5) });
}

void ControlButtonBase::on_pressed_changed() { pressed_changed(*this); }

bool ControlButtonBase::command(std::u16string_view command_name)
{
    // An empty name never matches, so a nameless button cannot be clicked by command; anything
    // unmatched goes up the owner chain.
    if (!name().empty() && command_name == name()) {
        click();
        return true;
    }
    return Control::command(command_name);
}

bool ControlButtonBase::wants_focus() const
{
    // Without an action only the base wish counts; with one, both must agree.
    return Control::wants_focus() && (!m_action_impl || m_action_impl->focusable());
}

void ControlButtonBase::set_pressed(bool pointer, bool key)
{
    const bool was = is_pressed();
    m_pointer_pressed = pointer;
    m_key_pressed = key;
    // The event and repaint happen only when the overall pressed state changes, not when one flag
    // changes under the other.
    if (was == is_pressed())
        return;
    on_pressed_changed();
    invalidate();
}

const Look& ControlButtonBase::current_look() const
{
    // Disabled wins over pressed, pressed over hovered, hovered over plain; focus only picks the
    // variant of the last two.
    const Looks& looks = current_looks();
    if (!is_enabled())
        return looks[Disabled];
    if (is_pressed())
        return looks[Pressed];
    if (is_hovered())
        return looks[is_focused() ? HighlightedFocus : Highlighted];
    return looks[is_focused() ? NormalFocus : Normal];
}

void ControlButtonBase::draw_caption(platform::DeviceContext& dc, const Look& look,
    std::u16string_view text) const
{
    // The caption area is the rectangle minus both borders: size 100 by 30 with BorderMin (4, 2)
    // and BorderMax (4, 2) gives 92 by 26, starting 4 right and 2 down.
    const Point at { position().x + m_border_min.x, position().y + m_border_min.y };
    const platform::Size inner { size().width - m_border_min.x - m_border_max.x,
        size().height - m_border_min.y - m_border_max.y };
    look.font.draw_text(dc, look.colour, text, at, inner, m_h_alignment, m_v_alignment);
}

void ControlButtonBase::paint(platform::DeviceContext& dc, const Rect& dirty)
{
    // An action that is not drawn hides the whole button, focus picture included.
    if (m_action_impl && !m_action_impl->drawn())
        return;
    // Background picture first, then the base focus picture, then the caption on top.
    const Look& look = current_look();
    look.picture.draw(dc, position(), size());
    Control::paint(dc, dirty);
    draw_caption(dc, look, m_text);
}

bool ControlButtonBase::contains_point(Point point) const
{
    if (m_action_impl && !m_action_impl->drawn())
        return false;
    if (!Control::contains_point(point))
        return false;
    // A picture that failed to load leaves the whole rectangle hittable.
    const Picture& picture = current_look().picture;
    // Transparent pixels of the current look make the point miss.
    return !picture.is_loaded() || !picture.is_transparent_at(point, position(), size());
}

void ControlButtonBase::on_pointer_enter() { invalidate(); }

void ControlButtonBase::on_pointer_leave(Control*) { invalidate(); }

void ControlButtonBase::on_pointer_move(Point point)
{
    if (m_action_impl)
        m_action_impl->on_pointer_move(point);
}

void ControlButtonBase::on_primary_down(Point point, bool double_click)
{
    set_pressed(true, m_key_pressed);
    if (m_action_impl)
        m_action_impl->on_primary_down(point, double_click);
}

void ControlButtonBase::on_primary_up(Point point, bool double_click)
{
    const bool was = is_pressed();
    set_pressed(false, m_key_pressed);
    if (m_action_impl)
        m_action_impl->on_primary_up(point, double_click);
    // Activates only when this release ended the press, the pointer is still inside and the button
    // is enabled, so dragging out before releasing gives no click.
    if (was && !is_pressed() && contains_point(point) && is_enabled())
        activate(point);
}

namespace {

// The keys that press a focused button (and toggle a check box): Enter, the
// handheld's action key, and Space, as on a desktop.
bool presses(Key key) { return key == Key::Enter || key == Key::Space; }

}

bool ControlButtonBase::on_keydown(Key key)
{
    if (!presses(key))
        return false;
    // Keeps the pointer flag; Enter and Space are consumed even when the button is already
    // pressed.
    set_pressed(m_pointer_pressed, true);
    return true;
}

bool ControlButtonBase::on_keyup(Key key)
{
    if (!presses(key))
        return false;
    const bool was = is_pressed();
    set_pressed(m_pointer_pressed, false);
    // Goes through click(), so a disabled button ignores the key.
    if (was && !is_pressed())
        click();
    return true;
}

void ControlButtonBase::on_focus_lost(Control* next)
{
    // Clears the key flag so a key held while the focus leaves does not keep the button pressed.
    set_pressed(m_pointer_pressed, false);
    Control::on_focus_lost(next);
}

void ControlButtonBase::on_visible_changed(bool visible)
{
    // Only the action hears this; the base hook is empty.
    if (m_action_impl)
        m_action_impl->on_visible_changed(visible);
}

void ControlButtonBase::on_enabled_changed(bool enabled)
{
    if (m_action_impl)
        m_action_impl->on_enabled_changed(enabled);
}

}
