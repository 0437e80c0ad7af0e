#pragma once
// The implementation behind an edit control: the passive one marks a field
// that the framework draws and edits itself (Pocket PC); the native one
// (ControlEditNativeImpl) wraps the platform's edit window (smartphones,
// where the phone's text input works only there).

#include <string>
#include <string_view>

#include "pelmo/platform/draw/FontEngine.h"
#include "pelmo/platform/draw/Geometry.h"

namespace pelmo {

class ControlEditImpl {
public:
    virtual ~ControlEditImpl() = default;
    // True for the platform's edit window; the framework then neither draws
    // nor edits the field.
    virtual bool is_native() const { return false; }
    virtual void set_rect(const platform::Rect&) { }
    virtual void set_text(std::u16string_view) { }
    virtual void set_readonly(bool) { }
    virtual void set_password_char(char16_t) { }
    virtual void set_font(platform::FontHandle) { }
    virtual void set_visible(bool) { }
    virtual void on_focus_gained() { }
    virtual void on_focus_lost() { }
    // True when the implementation put the platform focus into a window of its own.
    virtual bool on_form_activated() { return false; }

    // The selection [start, end) as the implementation holds it (native).
    virtual std::pair<size_t, size_t> selection() const { return { 0, 0 }; }
    virtual void set_selection(size_t, size_t) { }
    // The edit menu's actions on the native window.
    virtual void cut() { }
    virtual void copy() { }
    virtual void paste() { }
    virtual void clear() { }
    virtual void select_all() { }
};

}
