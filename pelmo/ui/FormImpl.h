#pragma once
// The window part of a form: creates the form window, receives its messages
// as a WindowHook and turns them into pointer, key, text, timer, paint and
// activation calls on the form; paints the form through a back buffer (or,
// with the registry value "Flicker", without one); keeps the platform OK
// button's registrations, the command lines handed over by later starts,
// and the form's menu manager.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pelmo/platform/draw/Bitmap.h"
#include "pelmo/platform/draw/DeviceContext.h"
#include "pelmo/platform/draw/Geometry.h"
#include "pelmo/platform/window/Messages.h"
#include "pelmo/ui/WindowHook.h"

namespace pelmo {

class Control;
class Form;
class MenuManager;

using platform::Point;
using platform::Rect;

// Private messages of the form window.
enum : uint32_t {
    // Pocket PC: a key press paired with the character it typed
    // (wparam virtual key, lparam character or 0).
    WM_FORM_KEY = platform::WM_USER + 0x02,
    // Treated exactly like WM_SETTINGCHANGE with its wparam.
    WM_FORM_SETTINGCHANGE = platform::WM_USER + 0x04,
    // Posted by the close handling: ends the form's modal loop.
    WM_FORM_END_MODAL = platform::WM_USER + 0x21,
    // A command line handed over waits (only the latest is kept).
    WM_FORM_COMMAND_LINE = platform::WM_USER + 0x22,
};

class FormImpl final : public WindowHook {
public:
    // Registers the window class (the application's window-class name),
    // creates the window, updates it once and attaches itself.
    explicit FormImpl(Form& form);
    // Detaches, destroys the window, drops the back buffer and the manager.
    ~FormImpl() override;

    intptr_t window_proc(uint32_t message, uintptr_t wparam, intptr_t lparam, bool& call_default) override;

    // ---- The platform OK button ----
    // The first registered button that is visible and enabled is pressed
    // (through its `command` event with its own name) when the OK button of
    // the top bar is tapped. The OK button shows while any is registered.
    void register_button_ok(Control& button);
    void unregister_button_ok(Control& button);
    const std::vector<Control*>& ok_buttons() const { return m_ok_buttons; }

    // Gives the platform keyboard focus to the form window.
    void set_focus_if_activated();

    // The form window (it stays known after the hook was detached).
    platform::WindowHandle window() const { return m_window; }
    MenuManager& menu_manager() const { return *m_menu_manager; }
    Form& form() const { return m_form; }
    bool flicker() const { return m_flicker; }
    // What waits to be repainted (form coordinates; empty: nothing).
    Rect dirty_rect() const { return m_dirty; }
    // Extends the dirty rectangle and invalidates it (no erasing).
    void invalidate(const Rect& rect);
    // Drops the back buffer and marks the whole form dirty.
    void invalidate_all();
    bool has_back_buffer() const { return m_back_buffer.is_valid(); }

private:
    enum class Button { Primary = 0, Secondary = 1, Context = 2 };

    void on_size(int width, int height);
    void on_activate(bool active, bool& call_default);
    void on_settings_change(uintptr_t what);
    void on_paint();
    void paint_into(platform::DeviceContext& dc, const Rect& area);
    void on_close();
    void on_copy_data(intptr_t lparam);
    void on_command_line_waiting();
    void on_form_key(uintptr_t virtual_key, intptr_t character);
    void on_command(uintptr_t wparam, intptr_t lparam);
    void on_primary_down(platform::Point point);
    void press(Button button, platform::Point point, bool double_click);
    void release(Button button, platform::Point point);
    void on_capture_changed();

    Form& m_form;
    platform::WindowHandle m_window { nullptr };
    std::unique_ptr<MenuManager> m_menu_manager;
    // The latest command line handed over and not yet given to the form:
    // a flood of hand-overs keeps one text and one posted message.
    std::optional<std::u16string> m_command_line;
    std::vector<Control*> m_ok_buttons;
    std::array<bool, 3> m_button_down {};
    std::array<bool, 3> m_double_click {};
    platform::Point m_last_pointer { -1, -1 };
    bool m_flicker { false };
    Rect m_dirty {};
    platform::Bitmap m_back_buffer;
};

}
