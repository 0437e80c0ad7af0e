#pragma once
// A form: a top-level screen of the program, a Container whose skin section
// (the form's name) gives its size, background, placement and controls,
// bound to one platform window through its FormImpl. Forms run modally:
// do_modal shows the form as active, disables every other form window
// while a nested form runs, and pumps all messages of the thread (the
// scheduler's included) until the form is closed.
//
// Application forms derive from Form, create their named controls in their
// constructors (after the form, destroying them before it) and override the
// event operations and the virtual operations below.
//
//     class FormHello : public Form {
//     public:
//         FormHello(Form* parent, Properties& skin) : Form(parent, skin, u"FormHello"), m_ok(*this, u"btnOK")
//         {} bool clicked(Control& sender) override { if (&sender == &m_ok) close(); return true; }
//     private:
//         ControlButton m_ok;
//     };
//     FormHello hello(&main_form, skin);
//     hello.do_modal();
//
// The form re-reads everything it took from the skin and the language when
// its Properties reload (a skin or language change).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pelmo/platform/window/Messages.h"
#include "pelmo/skin/Picture.h"
#include "pelmo/skin/Properties.h"
#include "pelmo/ui/Container.h"

namespace pelmo {

class FormImpl;
class MenuItemProvider;

// Placement of a form on one axis ("StartPosition", "StartPositionX",
// "StartPositionY").
enum class Placement : int {
    FromSkin = 0, // required size, the form's "Position"
    CenterInWorkArea = 1,
    CenterOnParent = 2, // on the parent form (the work area without one)
    FillWorkArea = 3, // at least the work area, at its origin
    WorkAreaStart = 4, // required size at the work area's origin
    WorkAreaEnd = 5, // required size against the work area's far side
    Keep = 6, // the window is left where and as it is
};

class Form : public Container, private PropertiesListener {
public:
    // Creates the window (visible from here on, titled "Loading..."),
    // reads the form's properties, places it and creates its automatic
    // controls. `parent_form`: the form this one is opened from (its window
    // owns this one), null for the top-level form. `parent`: a control
    // that embeds the form's container, normally null.
    Form(Form* parent_form, Properties& properties, std::u16string_view name, Control* parent = nullptr);
    // Destroys the automatic controls, then the window.
    ~Form() override;

    // ---- Virtual operations after the container's ----
    virtual void on_activated();
    virtual void on_deactivated();
    // Sizes and positions the window by the placement modes.
    virtual void place();
    // False refuses the close box (and close()).
    virtual bool can_close();
    // The command line of a later start; the base brings the form to front.
    virtual void on_command_line(std::u16string_view command_line);
    // A skin picture failed to load (empty key: no description): the
    // top-level form shows the failure, nested forms close and pass it on.
    virtual void on_picture_failed_to_load(const ImageKey& picture);

    // The container's reload, then the form's own properties, the layout
    // at the current size and the placement again.
    void reload() override;

    // ---- Running ----
    // Runs the form until it is closed (or the quit message arrives).
    // Nested calls nest their loops.
    void do_modal();
    bool is_modal() const { return m_modal; }
    // Sends the close message: the form hides and its do_modal ends, unless
    // can_close refuses.
    void close();
    // The form running modally now (the innermost), or null.
    static Form* current();
    // True while this form's modal loop is the innermost loop of all: no
    // nested form, message box or pop-up menu runs above it. What a later
    // start hands over waits for this, so that it never opens a loop inside
    // another one.
    bool runs_innermost_loop() const;
    // Every form in construction order.
    static const std::vector<Form*>& all();

    // ---- Form timers: periodic WM_TIMER on the form window ----
    // Ids come from one process-wide counter starting at 1.
    TimerId set_timer(double seconds);
    // Id 0 does nothing.
    void kill_timer(TimerId id);

    // ---- Painting ----
    // Adds the rectangle (form coordinates) to what must be repainted.
    void invalidate(const Rect& rect);
    void invalidate(Point position, Size size) { invalidate(Rect::from_size(position, size)); }
    // The whole form; the back buffer is made again at the next paint.
    void invalidate_all();
    const Picture& background() const { return m_background; }

    // ---- Window ----
    platform::WindowHandle window() const;
    FormImpl& impl() const { return *m_impl; }
    Form* parent_form() const { return m_parent_form; }
    Placement start_position_x() const { return m_start_position_x; }
    Placement start_position_y() const { return m_start_position_y; }
    // The size the form needs: the skin size grown by what its BothSide
    // children need beyond their skin sizes.
    Size required_size() const;
    void set_title(std::u16string_view title);
    // A modal platform message box owned by the form window, OK only.
    void message_box(std::u16string_view caption, std::u16string_view text);
    // Restores the window and brings it to the foreground; while a modal
    // child of it runs, that child (or its own child) instead.
    void bring_to_front();

    // ---- Menus ----
    // The main-menu control (one per form; a second one, or unregistering
    // another one, is a fatal error).
    void register_menu_main(Control& menu_main);
    void unregister_menu_main(Control& menu_main);
    Control* menu_main() const { return m_menu_main; }
    // When a main menu is registered: the menu manager rebuilds the bar and
    // the main-menu control repaints.
    void refresh_menu_bar();
    // The soft-key items offered by the form's buttons, sorted by menu_id.
    // Adding or removing one refreshes the menu bar.
    void add_menu_provider(MenuItemProvider& provider);
    void remove_menu_provider(MenuItemProvider& provider);
    const std::vector<MenuItemProvider*>& menu_providers() const { return m_menu_providers; }

private:
    friend class FormImpl;

    void properties_changed(Properties& properties) override;
    void read_form_properties();
    platform::Color background_colour() const;
    // The window part's 0x0421 handling: ends this form's modal loop.
    void end_modal_loop() { m_end_modal = true; }

    std::unique_ptr<FormImpl> m_impl;
    bool m_modal { false };
    bool m_end_modal { false };
    // The platform's modal-loop level of this form's loop while it runs.
    int m_loop_level { 0 };
    Form* m_parent_form;
    Control* m_menu_main { nullptr };
    Picture m_background;
    Placement m_start_position_x { Placement::FromSkin };
    Placement m_start_position_y { Placement::FromSkin };
    std::vector<MenuItemProvider*> m_menu_providers;
};

// Whether the Pocket PC shell is the new one (soft keys rather than a tool
// bar). True on smartphones; on a Pocket PC true unless the environment
// says TONARO_SHELL=old (read once).
bool has_new_shell();

}
