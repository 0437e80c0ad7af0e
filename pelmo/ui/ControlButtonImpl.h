#pragma once
// A button's action object: what a click does beyond raising `clicked`,
// and whether the button is drawn and may take the focus. The button owns
// it and tells it about its text, visibility, enabled and checked state,
// clicks and pointer input. The plain action does nothing; the others set
// the window title, close the form, stand for the platform OK button or
// offer the button as a soft-key menu entry (ButtonActionFactory picks one).

#include <string_view>

#include "pelmo/platform/draw/Geometry.h"

namespace pelmo {

class ControlButtonBase;

class ControlButtonImpl {
public:
    ControlButtonImpl(ControlButtonBase& button, bool drawn, bool focusable)
        : m_button(button)
        , m_drawn(drawn)
        , m_focusable(focusable)
    {
    }
    virtual ~ControlButtonImpl() = default;
    ControlButtonImpl(const ControlButtonImpl&) = delete;
    ControlButtonImpl& operator=(const ControlButtonImpl&) = delete;

    virtual void on_text_changed(std::u16string_view text) { }
    virtual void on_visible_changed(bool visible) { }
    virtual void on_enabled_changed(bool enabled) { }
    virtual void on_checked_changed(bool checked) { }
    virtual void on_click() { }
    virtual void on_primary_down(platform::Point point, bool double_click) { }
    virtual void on_pointer_move(platform::Point point) { }
    virtual void on_primary_up(platform::Point point, bool double_click) { }

    // The button is painted and hit-tested on the screen.
    bool drawn() const { return m_drawn; }
    // The button may take the focus.
    bool focusable() const { return m_focusable; }

protected:
    ControlButtonBase& button() const { return m_button; }

private:
    ControlButtonBase& m_button;
    bool m_drawn;
    bool m_focusable;
};

}
