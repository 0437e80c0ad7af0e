/*
 * Turns the form window's messages into calls on the Form: sizes into layout, activation into
 * focus, placement and the menu display, a close request into hiding plus a posted end-of-loop
 * message, keys and characters into key and text events, and left-button messages into press and
 * release calls that track up to three buttons under mouse capture. The constructor reads
 * "Flicker", makes the menu manager, then registers the class, creates the window and hooks itself
 * in; the destructor unhooks before destroying the window. Command lines arriving in WM_COPYDATA
 * are stored and handed to the form later, from a posted WM_FORM_COMMAND_LINE.
 */
#include "pelmo/ui/FormImpl.h"

#include <algorithm>
#include <cstring>

#include "pelmo/platform/window/DisplaySettings.h"
#include "pelmo/platform/window/Icons.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/DeviceFacts.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Registry.h"
#include "pelmo/ui/Application.h"
#include "pelmo/ui/Form.h"
#include "pelmo/ui/KeyCodes.h"
#include "pelmo/ui/MenuManager.h"

namespace pelmo {

using namespace platform;

namespace {

// Without an Application, a fixed class name is used, so a window can still be created.
std::u16string window_class_name()
{
    Application* app = application();
    return app ? app->window_class_name() : std::u16string(u"PelmoClass_");
}

}

FormImpl::FormImpl(Form& form)
    : m_form(form)
{
    // A missing registry value reads as 0, so the back buffer is used unless "Flicker" is set to a
    // nonzero value.
    m_flicker = read_dword(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Flicker").value_or(0) != 0;
    m_menu_manager = make_menu_manager(form, menu_manager_kind());

    std::u16string class_name = window_class_name();
    // Registering again when the class exists has no effect.
    register_class({ class_name, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, default_window_proc, IDI_PROGRAM });
    // A nested form is a pop-up owned by its parent form's window; a top-level form gets a system
    // menu except on a smartphone.
    Form* parent = form.parent_form();
    uint32_t style = WS_VISIBLE | WS_CLIPCHILDREN;
    if (parent)
        style |= WS_POPUP;
    else if (!is_smartphone())
        style |= WS_SYSMENU;
    // Position and size are left to the platform defaults here; Form::place moves and sizes the
    // window afterwards.
    m_window = create_window(class_name, u"Loading...", style, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0,
        parent ? parent->window() : nullptr);
    update_window(m_window);
    attach(m_window);
}

FormImpl::~FormImpl()
{
    // The hook is taken off before the window is destroyed, so the destruction messages are not
    // turned into calls on the form.
    detach();
    destroy_window(m_window);
    m_back_buffer.reset();
    m_menu_manager.reset();
}

// Messages that are handled fully set call_default to false. WM_SETFOCUS, WM_CLOSE and
// WM_ERASEBKGND return early and so skip the menu-bar update at the end.
intptr_t FormImpl::window_proc(uint32_t message, uintptr_t wparam, intptr_t lparam, bool& call_default)
{
    bool smartphone = is_smartphone();
    switch (message) {
    case WM_SIZE:
        // A minimized window reports a zero size; skipping it keeps the layout at its last real
        // size.
        if (wparam != SIZE_MINIMIZED)
            on_size(low_word(uintptr_t(lparam)), high_word(uintptr_t(lparam)));
        break;
    case WM_ACTIVATE:
        // WA_ACTIVE and WA_CLICKACTIVE both count as activation.
        on_activate(low_word(wparam) != WA_INACTIVE, call_default);
        break;
    case WM_SETFOCUS:
        if (smartphone)
            log() << u"FormImpl::window_proc WM_SETFOCUS hwnd=" << uintptr_t(m_window) << u" old=" << wparam
                  << u"\n";
        call_default = false;
        return 0;
    case WM_KILLFOCUS:
        if (smartphone)
            log() << u"FormImpl::window_proc WM_KILLFOCUS hwnd=" << uintptr_t(m_window) << u" new=" << wparam
                  << u"\n";
        break;
    case WM_PAINT:
        on_paint();
        call_default = false;
        // on_paint calls begin_paint and end_paint itself, so the default handling is not needed.
        break;
    case WM_CLOSE:
        on_close();
        call_default = false;
        return 0;
    case WM_ERASEBKGND:
        call_default = false;
        // Returning nonzero reports the background as erased, so it is not cleared before a paint
        // covers it.
        return 1;
    case WM_SETTINGCHANGE:
    case WM_FORM_SETTINGCHANGE:
        on_settings_change(wparam);
        break;
    case WM_COPYDATA:
        on_copy_data(lparam);
        break;
    case WM_FORM_COMMAND_LINE:
        on_command_line_waiting();
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // A Pocket PC takes keys as WM_FORM_KEY from the modal loop.
        if (smartphone)
            m_form.on_keydown(key_from_virtual_key(uint32_t(wparam)));
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Key releases go straight to the form on both device kinds.
        m_form.on_keyup(key_from_virtual_key(uint32_t(wparam)));
        break;
    case WM_CHAR:
        // Control characters below 32 are not passed on as text.
        if (smartphone && wparam >= 32) {
            char16_t text[1] = { char16_t(wparam) };
            m_form.on_text(std::u16string_view(text, 1));
        }
        break;
    case WM_FORM_KEY:
        if (!smartphone)
            on_form_key(wparam, lparam);
        break;
    case WM_COMMAND:
        on_command(wparam, lparam);
        break;
    case WM_INITMENUPOPUP:
        m_menu_manager->on_menu_popup(wparam, lparam);
        break;
    case WM_HOTKEY:
        m_menu_manager->on_hot_key(wparam, lparam);
        break;
    case WM_TIMER:
        m_form.on_timer(TimerId(wparam));
        break;
    case WM_MOUSEMOVE:
        m_form.on_pointer_move(point_from_lparam(lparam));
        break;
    case WM_LBUTTONDOWN:
        on_primary_down(point_from_lparam(lparam));
        break;
    case WM_LBUTTONUP:
        release(Button::Primary, point_from_lparam(lparam));
        break;
    case WM_LBUTTONDBLCLK:
        // A double click counts as a press flagged as double; its release still comes as
        // WM_LBUTTONUP.
        press(Button::Primary, point_from_lparam(lparam), true);
        break;
    case WM_MOUSEWHEEL:
        m_form.on_wheel(point_from_lparam(lparam), int(intptr_t(wparam)));
        break;
    case WM_CAPTURECHANGED:
        on_capture_changed();
        break;
    case WM_FORM_END_MODAL:
        m_form.end_modal_loop();
        break;
    default:
        break;
    }
    // A form with a menu bar keeps it up to date after every message.
    if (m_form.menu_main())
        m_menu_manager->update(m_form);
    return 0;
}

void FormImpl::on_size(int width, int height)
{
    // Lays the children out over the new client area, then drops the back buffer so the next paint
    // makes one at the new size.
    m_form.layout({ 0, 0 }, { width, height });
    invalidate_all();
}

void FormImpl::on_activate(bool active, bool& call_default)
{
    bool smartphone = is_smartphone();
    if (!active) {
        // Only a Pocket PC form gives up its focus state on deactivation; a smartphone form keeps
        // it.
        m_form.on_deactivated();
        if (!smartphone)
            m_form.set_has_focus(false);
        return;
    }
    m_form.on_activated();
    if (!smartphone) {
        m_form.set_has_focus(true);
        // Activation places the form again and shows the menu manager, passing whether the window
        // is visible.
        m_form.place();
        m_menu_manager->show(m_form, is_window_visible(m_window));
    } else if (Control* focused = m_form.focused(); focused && focused->on_form_activated()) {
        // The control moved the keyboard focus into a window of its own.
        call_default = false;
    }
}

void FormImpl::on_settings_change(uintptr_t what)
{
    // A work-area change or a reset sends the command "#ScreenResolution#" through Form::command
    // before placing the form again; an input-panel change only places it; other settings are
    // ignored.
    if (what == SPI_SETWORKAREA || what == SETTINGCHANGE_RESET) {
        m_form.command(u"#ScreenResolution#");
        m_form.place();
    } else if (what == SPI_SETSIPINFO) {
        m_form.place();
    }
}

void FormImpl::on_close()
{
    log() << tick_count() << u" WM_CLOSE received\n";
    // When can_close refuses, the window stays shown and the modal loop keeps running.
    if (!m_form.can_close())
        return;
    // The message is posted rather than sent, so the modal loop ends only after this message has
    // been handled.
    post_message(m_window, WM_FORM_END_MODAL, 0, 0);
    // The parent is brought to the foreground before this window hides, so the parent becomes the
    // active window.
    if (WindowHandle parent = get_parent(m_window))
        set_foreground_window(parent);
    show_window(m_window, SW_HIDE);
}

void FormImpl::on_copy_data(intptr_t lparam)
{
    const auto* record = reinterpret_cast<const CopyData*>(lparam);
    // Only records tagged 0 carry a command line; any other record is ignored.
    if (!record || record->tag != 0)
        return;
    // size is in bytes and becomes UTF-16 units, so an odd last byte is dropped: 9 bytes give 4
    // characters (8 bytes copied). With null data the text stays zero-filled.
    std::u16string text(record->size / 2, u'\0');
    if (!text.empty() && record->data)
        std::memcpy(text.data(), record->data, text.size() * 2);
    // A value still waiting means a WM_FORM_COMMAND_LINE is already queued, so the text is only
    // replaced.
    const bool posted = m_command_line.has_value();
    m_command_line = std::move(text);
    if (!posted)
        post_message(m_window, WM_FORM_COMMAND_LINE, 0, 0);
}

void FormImpl::on_command_line_waiting()
{
    if (!m_command_line)
        return;
    // Only the latest hand-over counts: the earlier ones were replaced.
    std::u16string text = std::move(*m_command_line);
    // The slot is emptied before the form is called, so a hand-over that arrives during
    // on_command_line posts a fresh message.
    m_command_line.reset();
    m_form.on_command_line(text);
}

void FormImpl::on_form_key(uintptr_t virtual_key, intptr_t character)
{
    // A typed character is offered as text first; when on_text takes it, no key press follows.
    if (character != 0) {
        char16_t text[1] = { char16_t(character) };
        if (m_form.on_text(std::u16string_view(text, 1)))
            return;
    }
    m_form.on_keydown(key_from_virtual_key(uint32_t(virtual_key)));
}

void FormImpl::on_command(uintptr_t wparam, intptr_t lparam)
{
    if (low_word(wparam) == IDOK) {
        log() << u"FormImpl::window_proc WM_COMMAND IDOK\n";
        // The loop runs over a copy because the command can register or unregister OK buttons.
        std::vector<Control*> buttons = m_ok_buttons;
        for (Control* button : buttons) {
            if (button->is_visible() && button->is_enabled()) {
                log() << u"Button found!!!\n";
                // A button pressed by its own name clicks itself.
                std::u16string name = button->name();
                button->command(name);
                break;
            }
        }
    }
    // Every WM_COMMAND, IDOK included, also goes to the menu manager.
    m_menu_manager->on_command(wparam, lparam);
}

// ---- The platform OK button ----

void FormImpl::register_button_ok(Control& button)
{
    m_ok_buttons.push_back(&button);
    log() << u"FormImpl::register_button_ok size=" << int(m_ok_buttons.size()) << u"\n";
    // The platform OK button is switched on only on the first registration. Registering one button
    // twice adds it twice, and each unregister call removes one entry.
    if (m_ok_buttons.size() == 1)
        set_ok_button(m_window, true);
}

void FormImpl::unregister_button_ok(Control& button)
{
    auto found = std::find(m_ok_buttons.begin(), m_ok_buttons.end(), &button);
    // An unregistered button is ignored.
    if (found == m_ok_buttons.end())
        return;
    m_ok_buttons.erase(found);
    log() << u"FormImpl::register_button_ok size=" << int(m_ok_buttons.size()) << u"\n";
    if (m_ok_buttons.empty())
        set_ok_button(m_window, false);
}

void FormImpl::set_focus_if_activated()
{
    log() << u"FormImpl::set_focus_if_activated\n";
    set_focus(m_window);
}

// ---- Pointer ----

void FormImpl::on_primary_down(Point point)
{
    // Where the control under the point takes gestures and the platform reports tap-and-hold, the
    // press becomes a context press and release at that point, with no primary press.
    if (m_form.gesture_at(point) && recognize_gesture(m_window, point) == GN_CONTEXTMENU) {
        m_form.on_context_down(point, false);
        m_form.on_context_up(point, false);
        return;
    }
    press(Button::Primary, point, false);
}

void FormImpl::press(Button button, Point point, bool double_click)
{
    // Capture is taken only when the first button goes down, so later moves and releases arrive
    // even outside the window.
    if (!m_button_down[0] && !m_button_down[1] && !m_button_down[2])
        set_capture(m_window);
    // The reset means that a capture loss before any release reports its releases at (-1, -1).
    m_last_pointer = { -1, -1 };
    size_t b = size_t(button);
    m_button_down[b] = true;
    m_double_click[b] = double_click;
    switch (button) {
    case Button::Primary:
        m_form.on_primary_down(point, double_click);
        break;
    case Button::Secondary:
        m_form.on_secondary_down(point, double_click);
        break;
    case Button::Context:
        m_form.on_context_down(point, double_click);
        break;
    }
}

void FormImpl::release(Button button, Point point)
{
    m_last_pointer = point;
    size_t b = size_t(button);
    // True only when this button is down and no other button is.
    bool only_this = m_button_down[b] && std::count(m_button_down.begin(), m_button_down.end(), true) == 1;
    // Losing the capture releases every button still down (below), this one
    // included, at the position just stored.
    if (only_this)
        release_capture();
    // After the capture loss above, the button is already up and its release has been delivered. A
    // release of a button that is not down only records the point.
    if (!m_button_down[b])
        return;
    m_button_down[b] = false;
    switch (button) {
    case Button::Primary:
        m_form.on_primary_up(point, m_double_click[b]);
        break;
    case Button::Secondary:
        m_form.on_secondary_up(point, m_double_click[b]);
        break;
    case Button::Context:
        m_form.on_context_up(point, m_double_click[b]);
        break;
    }
}

void FormImpl::on_capture_changed()
{
    log() << u"WM_CAPTURECHANGED\n";
    // Runs for any capture loss, including one taken by another window. Each button still down
    // gets its release at the last stored point, with its double-click flag.
    for (size_t b = 0; b < m_button_down.size(); ++b) {
        if (!m_button_down[b])
            continue;
        m_button_down[b] = false;
        switch (Button(b)) {
        case Button::Primary:
            m_form.on_primary_up(m_last_pointer, m_double_click[b]);
            break;
        case Button::Secondary:
            m_form.on_secondary_up(m_last_pointer, m_double_click[b]);
            break;
        case Button::Context:
            m_form.on_context_up(m_last_pointer, m_double_click[b]);
            break;
        }
    }
}

}
