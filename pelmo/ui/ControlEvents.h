#pragma once
// The 24 event operations that Control and Container both begin with, in
// their fixed order. An event raised by a control is a call of one of these
// on the control itself; by default a control passes it on to its owner
// container and a container to its parent (the control that embeds it), so
// every event reaches the nearest form or panel that overrides it. Each
// returns whether it was handled; with nobody left to pass it to, false.
//
// The reserved operations have no meaning in this program; they keep their
// places so that the order stays that of the framework's other editions.
// This class gives every operation the "not handled" answer; Control and
// Container override the passing ones.

#include <cstdint>
#include <string_view>

#include "pelmo/platform/draw/Geometry.h"

namespace pelmo {

class Control;
struct MenuItem;

class ControlEvents {
public:
    // 1. The sender was activated (a button released over itself, ...).
    virtual bool clicked(Control& sender) { return false; }
    // 2.
    virtual bool reserved_2() { return false; }
    // 3. A notification of the grid; the arguments are the grid's own.
    virtual bool grid_event_a(Control& sender, int row, int column) { return false; }
    // 4.
    virtual bool reserved_4() { return false; }
    // 5. The grid asks for a context menu for a cell, at a form point.
    virtual bool context_menu_requested(Control& sender, int row, int column, platform::Point point)
    {
        return false;
    }
    // 6 to 9.
    virtual bool reserved_6() { return false; }
    virtual bool reserved_7() { return false; }
    virtual bool reserved_8() { return false; }
    virtual bool reserved_9() { return false; }
    // 10. The grid's in-place editor closed, accepting or not.
    virtual bool editor_closed(Control& sender, int row, int column, bool accepted) { return false; }
    // 11.
    virtual bool reserved_11() { return false; }
    // 12. Passed on like the named events.
    virtual bool reserved_12(Control& sender, intptr_t value) { return false; }
    // 13. A scroll bar's value changed.
    virtual bool scroll_changed(Control& sender) { return false; }
    // 14. A command by name (soft key, menu entry, button): a button whose
    // own name equals it presses itself.
    virtual bool command(std::u16string_view name) { return false; }
    // 15. The user asked for a value (dragging a progress thumb, ...).
    virtual bool value_requested(Control& sender, double value) { return false; }
    // 16. A button's pressed state changed, or a progress bar's value was set.
    virtual bool pressed_changed(Control& sender) { return false; }
    // 17. An edit control's text changed.
    virtual bool text_changed(Control& sender) { return false; }
    // 18, 19. Notifications of the grid.
    virtual bool grid_event_b(Control& sender, int row, int column) { return false; }
    virtual bool grid_event_c(Control& sender, int row, int column) { return false; }
    // 20. A check box's checked state changed (the grid raises it too).
    virtual bool checked_changed(Control& sender) { return false; }
    // 21. A notification of the grid.
    virtual bool grid_event_d(Control& sender, int row, int column) { return false; }
    // 22. A control has just taken the focus at its own request; raised on
    // the container. A control answers it itself and passes nothing on.
    virtual bool focus_taken() { return false; }
    // 23. A menu is about to open; the handler may fill it.
    virtual bool menu_opening(MenuItem& menu) { return false; }
    // 24. Passed on like the named events.
    virtual bool reserved_24(Control& sender, intptr_t value) { return false; }

protected:
    ControlEvents() = default;
    ControlEvents(const ControlEvents&) = delete;
    ControlEvents& operator=(const ControlEvents&) = delete;
    ~ControlEvents() = default;
};

}
