#pragma once
// The base of buttons and check boxes: six skinned looks chosen by state
// (Normal, NormalFocus, Pressed, Highlighted, HighlightedFocus, Disabled),
// a caption aligned inside the borders, and pressing with the pointer or
// the Enter or Space key.
//
// Pressing is a small state machine of two flags: the button is pressed
// while the pointer holds it or a key holds it. Releasing the key clicks;
// releasing the pointer clicks only over the button; losing the focus
// while the key is held, or dragging off and releasing outside, does not.
// A click runs the action object's on_click and then raises `clicked`.

#include <array>
#include <memory>
#include <string>

#include "pelmo/ui/Control.h"
#include "pelmo/ui/ControlButtonImpl.h"
#include "pelmo/ui/Look.h"

namespace pelmo {

// Horizontal: 0 LEFT, 1 CENTER, 2 RIGHT. Vertical: 0 TOP, 1 VCENTER, 2 BOTTOM.
int horizontal_alignment_by_name(std::u16string_view name);
int vertical_alignment_by_name(std::u16string_view name);

class ControlButtonBase : public Control {
public:
    enum LookIndex { Normal, NormalFocus, Pressed, Highlighted, HighlightedFocus, Disabled };
    using Looks = std::array<Look, 6>;

    ControlButtonBase(Container& owner, std::u16string_view name, Binding binding = Binding::Ordinary);
    ~ControlButtonBase() override;

    virtual void set_text(std::u16string_view text);
    // The action object's on_click, then `clicked`.
    virtual void activate(platform::Point point);
    virtual bool reserved_button_operation() { return false; }
    // Raises `pressed_changed`.
    virtual void on_pressed_changed();
    virtual const Looks& current_looks() const { return m_looks; }

    // A check box tells its state to the menu entry it may become.
    virtual bool is_checked() const { return false; }

    // If enabled, activates at the centre.
    void click();
    const std::u16string& text() const { return m_text; }
    bool is_pressed() const { return m_pointer_pressed || m_key_pressed; }
    int action() const { return m_action; }
    const ControlButtonImpl* action_impl() const { return m_action_impl.get(); }
    // Whether the look shows the focus picture etc. now.
    const Look& current_look() const;

    bool command(std::u16string_view name) override;
    bool wants_focus() const override;
    void paint(platform::DeviceContext& dc, const Rect& dirty) override;
    bool contains_point(platform::Point point) const override;
    void on_pointer_enter() override;
    void on_pointer_move(platform::Point point) override;
    void on_pointer_leave(Control* next) override;
    void on_primary_down(platform::Point point, bool double_click) override;
    void on_primary_up(platform::Point point, bool double_click) override;
    bool on_keydown(Key key) override;
    bool on_keyup(Key key) override;
    void on_focus_lost(Control* next) override;
    void on_visible_changed(bool visible) override;
    void on_enabled_changed(bool enabled) override;
    void reload() override;

protected:
    ControlButtonImpl* action_object() { return m_action_impl.get(); }
    void set_action_impl(std::unique_ptr<ControlButtonImpl> impl);
    LookSource look_source() const { return { properties(), property_section(), property_key() }; }
    // Reads the six looks with `prefix` before each name ("" or "Checked").
    Looks read_looks(std::u16string_view prefix);
    // Draws a caption in the look, inside the borders, with the alignments.
    void draw_caption(platform::DeviceContext& dc, const Look& look, std::u16string_view text) const;

private:
    void read_button_properties();
    void set_pressed(bool pointer, bool key);

    platform::Point m_border_min {};
    platform::Point m_border_max {};
    std::unique_ptr<ControlButtonImpl> m_action_impl;
    int m_action { 0 };
    Looks m_looks;
    int m_h_alignment { 1 };
    int m_v_alignment { 1 };
    bool m_pointer_pressed { false };
    bool m_key_pressed { false };
    std::u16string m_text;
};

}
