#pragma once
// A control: a rectangle inside a form that reads its look from the skin,
// paints itself on request, takes pointer and key input, may take the focus
// and reports what happens to it as events (ControlEvents). Controls own no
// platform window: the form window is the only one and everything is drawn
// into it. Positions are form coordinates.
//
// A control lives in a Container, which holds it in z-order, lays it out,
// routes the pointer to it and keeps the focus. Construction reads the
// common skin properties and adds the control to its owner; destruction
// removes it (and stops its form timer). Derived classes read their own
// properties in their constructors and again in reload().
//
// While the base constructor runs, virtual calls reach the base versions
// only (C++ rules): the owner's first layout of a new child uses
// Control::set_rect. A derived class whose set_rect does more calls it again
// at the end of its constructor (set_rect(position(), size()) is enough:
// it compares before it acts, so do the work through a helper).
//
//     class Swatch : public Control {
//     public:
//         Swatch(Container& owner, std::u16string_view name) : Control(owner, name) {}
//         void paint(platform::DeviceContext& dc, const platform::Rect& dirty) override
//         {
//             platform::fill_rect(dc, rect(), platform::rgb(255, 122, 26));
//             Control::paint(dc, dirty); // the focus picture
//         }
//     };

#include <cstdint>
#include <string>
#include <string_view>

#include "pelmo/platform/draw/DeviceContext.h"
#include "pelmo/platform/draw/Geometry.h"
#include "pelmo/skin/Font.h"
#include "pelmo/skin/Picture.h"
#include "pelmo/skin/Properties.h"
#include "pelmo/skin/SkinColor.h"
#include "pelmo/ui/ControlEvents.h"
#include "pelmo/ui/KeyCodes.h"

namespace pelmo {

class Container;
class Form;

using platform::Point;
using platform::Rect;
using platform::Size;

// How a control or container finds its properties in the skin.
enum class Binding : int {
    // Under (the container's section, the control's name).
    Ordinary = 0,
    // Nameless: under ("", the template name), a kind of the skin.
    Nameless = 1,
    // Nothing is read from the skin.
    NoProperties = 2,
};

// How a control follows its container's size on one axis ("AnchorX",
// "AnchorY"; anything else is MinSide).
enum class Anchor : int {
    MinSide = 0, // keeps its offset from the near side
    BothSide = 1, // keeps both offsets: grows with the container
    MaxSide = 2, // keeps its offset from the far side
    Ratio = 3, // both edges scaled with the container
    Center = 4, // its centre scaled with the container
};
// The anchor of a skin text, matched as a whole; MinSide for anything else.
Anchor anchor_by_name(std::u16string_view name);

// A form timer's id (see Form::set_timer); 0 is no timer.
using TimerId = uintptr_t;

// Keys held down, for is_modifier_down.
enum class Modifier : int { Shift = 1, Ctrl = 2, Alt = 3 };

class Control : public ControlEvents {
public:
    Control(Container& owner, std::u16string_view name, Binding binding = Binding::Ordinary);
    // Removes the control from its owner (which stops its form timer).
    virtual ~Control();

    // ---- Events: by default passed on to the owner ----
    bool clicked(Control& sender) override;
    bool grid_event_a(Control& sender, int row, int column) override;
    bool context_menu_requested(Control& sender, int row, int column, Point point) override;
    bool editor_closed(Control& sender, int row, int column, bool accepted) override;
    bool reserved_12(Control& sender, intptr_t value) override;
    bool scroll_changed(Control& sender) override;
    bool command(std::u16string_view name) override;
    bool value_requested(Control& sender, double value) override;
    bool pressed_changed(Control& sender) override;
    bool text_changed(Control& sender) override;
    bool grid_event_b(Control& sender, int row, int column) override;
    bool grid_event_c(Control& sender, int row, int column) override;
    bool checked_changed(Control& sender) override;
    bool grid_event_d(Control& sender, int row, int column) override;
    // Answered by the control itself (false), not passed on.
    bool focus_taken() override;
    bool menu_opening(MenuItem& menu) override;
    bool reserved_24(Control& sender, intptr_t value) override;

    // ---- Virtual operations, in the framework's order ----
    // Stores the z-order and makes the owner re-sort its children.
    virtual void set_z_order(int z_order);
    // Stores it; a focused control that no longer wants the focus makes the
    // owner move the focus forward.
    virtual void set_want_focus(bool want_focus);
    virtual bool wants_focus() const;
    // The form was activated. A control that moves the platform keyboard
    // focus into a window of its own answers true.
    virtual bool on_form_activated();
    // Invalidate (the focus picture appears or goes).
    virtual void on_focus_gained();
    virtual void on_focus_lost(Control* next);
    virtual void on_visible_changed(bool visible);
    // Asks the form to recognise tap-and-hold over this control.
    virtual void set_gestures(bool gestures);
    virtual bool wants_gesture(Point point) const;
    virtual void on_enabled_changed(bool enabled);
    // Paints the control's content, then calls the base, which draws the
    // "Focus" picture stretched over the rectangle while focused. `dirty` is
    // the part of the form being repainted (the context is clipped to it).
    virtual void paint(platform::DeviceContext& dc, const Rect& dirty);
    virtual SystemCursor get_cursor() const;
    virtual bool contains_point(Point point) const;
    virtual void on_pointer_enter();
    virtual void on_pointer_move(Point point);
    virtual void on_pointer_leave(Control* next);
    virtual void on_primary_down(Point point, bool double_click);
    virtual void on_primary_up(Point point, bool double_click);
    virtual void on_context_down(Point point, bool double_click);
    virtual void on_context_up(Point point, bool double_click);
    virtual void on_secondary_down(Point point, bool double_click);
    virtual void on_secondary_up(Point point, bool double_click);
    virtual void reserved_pointer(Point point, intptr_t value);
    // The mouse wheel turned over the control, `notches` away from the
    // user (negative: towards); whether the control scrolled for it.
    virtual bool on_wheel(Point point, int notches);
    // Typed text; whether the control took it.
    virtual bool on_text(std::u16string_view text);
    virtual bool on_keydown(Key key);
    virtual bool on_keyup(Key key);
    // The control's own form timer (start_timer) ran out.
    virtual void on_own_timer();
    // Any form timer ran out; calls on_own_timer for the control's own one.
    virtual void on_timer(TimerId id);
    // Nothing when unchanged; otherwise invalidates the old and new rectangles.
    virtual void set_rect(Point position, Size size);
    // The size the control needs at least (the skin size).
    virtual Size get_min_size() const;
    // Re-reads the common properties (after a skin or language change).
    virtual void reload();
    virtual int reserved_last();

    // ---- State ----
    // Own flag and the owner's.
    void set_visible(bool visible);
    bool is_visible() const;
    void set_enabled(bool enabled);
    bool is_enabled() const;
    bool visible_flag() const { return m_visible; }
    bool enabled_flag() const { return m_enabled; }
    bool want_focus_flag() const { return m_want_focus; }
    bool gestures() const { return m_gestures; }
    bool is_focused() const;
    bool is_hovered() const;
    // Focus by the control's own request: the owner focuses it and raises
    // focus_taken on itself.
    void take_focus();
    // Asks the form to repaint the control's rectangle (when visible).
    void invalidate();

    // A periodic form timer for this control: replaces a running one.
    void start_timer(double seconds);
    void stop_timer();
    TimerId timer_id() const { return m_timer_id; }

    // Whether the key is held down now.
    static bool is_modifier_down(Modifier modifier);
    // A text of the language table.
    std::u16string text(std::u16string_view key, std::u16string_view fallback) const;

    // ---- Identity and geometry ----
    Binding binding() const { return m_binding; }
    const std::u16string& name() const { return m_name; }
    const std::u16string& template_name() const { return m_template_name; }
    Container& owner() const { return m_owner; }
    // The form of the owner (null for a container without one).
    Form* form() const;
    Properties& properties() const;
    int z_order() const { return m_z_order; }
    int tab_order() const { return m_tab_order; }
    Anchor anchor_x() const { return m_anchor_x; }
    Anchor anchor_y() const { return m_anchor_y; }
    Point position() const { return m_position; }
    Size size() const { return m_size; }
    Rect rect() const { return Rect::from_size(m_position, m_size); }
    Point skin_position() const { return m_skin_position; }
    Size skin_size() const { return m_skin_size; }
    const Picture& focus_picture() const { return m_focus_picture; }

protected:
    // ---- Property reads under the control's section and key ----
    // Section: the owner's name (empty for Nameless); key: the control's
    // name (its template name for Nameless). A missing value gives the
    // fallback; NoProperties controls should not read at all.
    std::u16string_view property_section() const;
    std::u16string_view property_key() const;
    int read_int(std::u16string_view property, int fallback) const;
    int read_scaled_int(std::u16string_view property, int fallback) const;
    std::u16string read_text(std::u16string_view property, std::u16string_view fallback) const;
    Point read_point(std::u16string_view property, Point fallback) const;
    Size read_size(std::u16string_view property, Size fallback) const;
    Picture read_picture(std::u16string_view property, const Picture& fallback = Picture()) const;
    SkinColor read_color(std::u16string_view property, SkinColor fallback) const;
    Font read_font(std::u16string_view property, const Font& fallback = Font()) const;
    SystemCursor read_cursor(std::u16string_view property, SystemCursor fallback) const;

    // Properties the code controls, not the skin: a value in the skin is
    // reported with the "Unsupported" message box (and the log) and is
    // otherwise ignored.
    void check_forbidden_int(std::u16string_view property) const;
    void check_forbidden_string(std::u16string_view property) const;

    // Stores the rectangle without invalidating (for overrides of set_rect
    // that invalidate differently).
    void store_rect(Point position, Size size);

private:
    void read_common_properties();
    void report_unsupported(std::u16string_view kind, std::u16string_view property) const;
    // Invalidates the rectangle even when hidden (a control that just hid).
    void invalidate_always();
    void focus_after_change(bool was_focusable);
    bool can_take_focus() const;

    Binding m_binding;
    Container& m_owner;
    std::u16string m_name;
    std::u16string m_template_name;
    SystemCursor m_cursor { SystemCursor::None };
    int m_z_order { 0 };
    bool m_visible { true };
    bool m_enabled { true };
    bool m_want_focus { true };
    Anchor m_anchor_x { Anchor::MinSide };
    Anchor m_anchor_y { Anchor::MinSide };
    Point m_position {};
    Size m_size {};
    Point m_skin_position {};
    Size m_skin_size {};
    Picture m_focus_picture;
    TimerId m_timer_id { 0 };
    int m_tab_order { 0 };
    bool m_gestures { false };

    friend class Container;
};

}
