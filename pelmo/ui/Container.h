#pragma once
// A container: the controls of one skin section in z-order. It lays them
// out when it is resized (by their anchors), paints them, routes the pointer
// to the right one (capture while a button is down, hover otherwise), keeps
// the focused control and moves the focus with the keys. A form is a
// container with a window; a panel control carries one inside it.
//
// Children are not owned, except the automatic controls: decorative
// controls the container creates itself, in skin order, from the section's
// automatic-control entries ("Auto.Button", "Auto.Frame", "Auto.Picture",
// "Auto.Panel"; see AutoControls.h). Application code creates the other
// controls itself, by name, after the container, and destroys them before it.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pelmo/ui/Control.h"
#include "pelmo/ui/SpatialFocus.h"

namespace pelmo {

class Container : public ControlEvents {
public:
    // When the automatic controls are made: at once, or by a later
    // create_auto_controls() (forms and panels, once they are set up).
    enum class AutoControls { Now, Later };

    // `parent`: the control that embeds the container (events are passed to
    // it), or null. `form`: the top-level form (null only for containers
    // that are drawn by nobody, as in tests of the layout alone).
    Container(Properties& properties, std::u16string_view name, Binding binding, Control* parent, Form* form,
        AutoControls auto_controls = AutoControls::Now);

    // ---- Events: by default passed on to the parent control ----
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
    bool focus_taken() override;
    bool menu_opening(MenuItem& menu) override;
    bool reserved_24(Control& sender, intptr_t value) override;

    // ---- Virtual operations, in the framework's order ----
    virtual void set_focus(Control* control);
    // Whether this container is the active one and `control` its focused child.
    virtual bool is_focused(const Control* control) const;
    virtual void set_has_focus(bool has_focus);
    // Deletes the automatic controls (last first).
    virtual ~Container();
    // Paints the visible children that overlap `dirty`, lowest z-order first.
    virtual void paint(platform::DeviceContext& dc, const Rect& dirty);
    // Places the container at `position` with `size` and lays out every child.
    virtual void layout(Point position, Size size);
    // Re-reads the section: automatic controls anew, the skin size, every
    // child's properties; then re-sorts and lays the children out again.
    virtual void reload();
    virtual void on_pointer_move(Point point);
    virtual void on_pointer_leave();
    virtual void on_primary_down(Point point, bool double_click);
    virtual void on_primary_up(Point point, bool double_click);
    virtual void on_context_down(Point point, bool double_click);
    virtual void on_context_up(Point point, bool double_click);
    virtual void on_secondary_down(Point point, bool double_click);
    virtual void on_secondary_up(Point point, bool double_click);
    // To the captured child, else the topmost child that contains the point.
    virtual void reserved_pointer(Point point, intptr_t value);
    // To the enabled child under the point; whether it scrolled.
    virtual bool on_wheel(Point point, int notches);
    // To the focused child.
    virtual bool on_text(std::u16string_view text);
    // The focused child first; then Tab (Shift: backwards), Down and Up move
    // the focus. A wrap-around reports the key as not handled.
    virtual bool on_keydown(Key key);
    virtual bool on_keyup(Key key);
    // To every child.
    virtual void on_timer(TimerId id);

    // ---- Children ----
    // Inserts before the first child whose z-order is not lower (a later
    // control lies below earlier ones of the same z-order) and lays it out.
    void add_child(Control& control);
    // Forgets focus, hover and capture on it, stops its form timer, erases it.
    void remove_child(Control& control);
    // Stable sort by z-order.
    void sort_children();
    // Lowest z-order first.
    const std::vector<Control*>& children() const { return m_children; }
    // The child with this name (the first one), or null.
    Control* find_child(std::u16string_view name) const;
    // Steps the focus among the children that want it, are visible and
    // enabled, in tab order. False when there is no candidate or it wrapped.
    bool move_focus(bool forward);
    // Moves the focus to the neighbour on the screen in that direction (the
    // arrow keys). False when none lies that way; Up and Down then walk the
    // tab order where nothing lies the other way either (a single row).
    bool move_focus_towards(FocusDirection direction);
    // Whether the topmost visible child under the point wants tap-and-hold.
    bool gesture_at(Point point) const;
    // Makes the automatic controls of the section (after AutoControls::Later).
    void create_auto_controls();
    const std::vector<std::unique_ptr<Control>>& auto_controls() const { return m_auto_controls; }

    // ---- State ----
    void set_visible(bool visible);
    void set_enabled(bool enabled);
    bool is_visible() const { return m_visible; }
    bool is_enabled() const { return m_enabled; }
    bool has_focus() const { return m_has_focus; }
    Control* focused() const { return m_focused; }
    Control* hovered() const { return m_hovered; }
    Control* captured() const { return m_captured; }
    bool is_button_down(int button) const { return m_button_down[size_t(button)]; }
    Point last_pointer() const { return m_last_pointer; }

    // ---- Identity and geometry ----
    Binding binding() const { return m_binding; }
    Properties& properties() const { return m_properties; }
    // The section of the skin (a form name, or a panel's "FormTemplate").
    const std::u16string& name() const { return m_name; }
    void set_name(std::u16string_view name) { m_name = name; }
    const std::u16string& alt_name() const { return m_alt_name; }
    Control* parent() const { return m_parent; }
    Form* form() const { return m_form; }
    Point position() const { return m_position; }
    Size size() const { return m_size; }
    Size skin_size() const { return m_skin_size; }

protected:
    // Whether the section is read at all (binding and name allow it).
    bool reads_section() const;
    void read_skin_size();
    void delete_auto_controls();

private:
    enum class Button { Primary = 0, Secondary = 1, Context = 2 };
    void press(Button button, Point point, bool double_click);
    void release(Button button, Point point, bool double_click);
    void set_hovered(Control* control);
    // The topmost visible child that contains the point, or null.
    Control* child_at(Point point) const;
    void lay_out_child(Control& child);
    std::vector<Control*> focus_candidates(Control* keep) const;
    void move_focus_from_leaving(Control& control);

    Size m_size {};
    Binding m_binding;
    Properties& m_properties;
    std::u16string m_name;
    std::u16string m_alt_name;
    Size m_skin_size {};
    Point m_position {};
    Point m_last_pointer {};
    bool m_visible { true };
    bool m_enabled { true };
    Control* m_parent;
    Form* m_form;
    std::vector<Control*> m_children;
    std::vector<std::unique_ptr<Control>> m_auto_controls;
    Control* m_focused { nullptr };
    bool m_has_focus { false };
    Control* m_hovered { nullptr };
    Control* m_captured { nullptr };
    // What the last single primary press went to (null: nothing); the
    // second press of a double click must find the same control there.
    Control* m_first_press { nullptr };
    std::array<bool, 3> m_button_down {};

    friend class Control;
};

}
