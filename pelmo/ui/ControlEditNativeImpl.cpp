/*
 * Puts the platform's edit window on the form window and keeps it in step with its ControlEdit.
 * The constructor creates the window as a child of the form window, hooks the edit itself through
 * this object's window_proc, and hooks the form window through FormWatcher. The setters forward to
 * the window as messages, and each guarded by hwnd() does nothing if creation failed. Focus and
 * key messages from the edit flow back into the form and the control. The form window's EN_CHANGE
 * notifications carry the user's text back through native_text_changed.
 */
#include "pelmo/ui/ControlEditNativeImpl.h"

#include "pelmo/platform/window/EditWindow.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/Log.h"
#include "pelmo/ui/ControlEdit.h"
#include "pelmo/ui/Form.h"
#include "pelmo/ui/KeyCodes.h"

namespace pelmo {

namespace p = platform;

namespace {

// Used only for the log lines: a handle printed as a number, with a null handle as 0.
unsigned long handle_number(p::WindowHandle window)
{
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(window));
}

}

ControlEditNativeImpl::ControlEditNativeImpl(ControlEdit& edit)
    : m_edit(edit)
{
    // A control with no form yet gives a null parent handle for the new window.
    Form* form = edit.form();
    m_form_window = form ? form->window() : nullptr;
    // The place and size given here hold only until set_rect moves the window.
    p::WindowHandle window = p::create_window(p::edit_class_name, u"",
        p::WS_CHILD | p::WS_BORDER | p::WS_TABSTOP | p::ES_AUTOHSCROLL, 0, 0, 100, 30, m_form_window);
    log() << u"ControlEditNativeImpl::ControlEditNativeImpl hwnd=" << handle_number(window) << u" form_hwnd="
          << handle_number(m_form_window) << u"\n";
    // If creation failed, neither hook is attached, and every hwnd()-guarded operation below does
    // nothing.
    if (!window)
        return;
    attach(window);
    // The edit reports its changes as WM_COMMAND to its parent, so the form window is what must be
    // watched.
    m_watcher.attach(m_form_window);
}

ControlEditNativeImpl::~ControlEditNativeImpl()
{
    // Both hooks come off before the window is destroyed; the handle is kept aside first so the
    // window can still be destroyed after detach().
    m_watcher.detach();
    p::WindowHandle window = hwnd();
    detach();
    // The window may already be gone, since child windows are destroyed along with their parent.
    if (p::is_window(window))
        p::destroy_window(window);
}

void ControlEditNativeImpl::set_rect(const p::Rect& rect)
{
    if (hwnd())
        p::move_window(hwnd(), rect.left, rect.top, rect.width(), rect.height(), true);
}

void ControlEditNativeImpl::set_text(std::u16string_view text)
{
    // Setting the same text again would still make the edit send EN_CHANGE, so identical text is
    // not written back.
    if (hwnd() && p::get_window_text(hwnd()) != text)
        p::set_window_text(hwnd(), text);
}

void ControlEditNativeImpl::set_readonly(bool readonly)
{
    if (hwnd())
        p::send_message(hwnd(), p::EM_SETREADONLY, readonly ? 1 : 0, 0);
}

void ControlEditNativeImpl::set_password_char(char16_t password_char)
{
    if (hwnd())
        p::send_message(hwnd(), p::EM_SETPASSWORDCHAR, password_char, 0);
}

void ControlEditNativeImpl::set_font(p::FontHandle font)
{
    // A null font is ignored and the window keeps the font it has.
    if (hwnd() && font)
        p::send_message(hwnd(), p::WM_SETFONT, reinterpret_cast<uintptr_t>(font), 0);
}

void ControlEditNativeImpl::set_visible(bool visible)
{
    // SW_SHOWNOACTIVATE shows the field without activating it.
    if (hwnd())
        p::show_window(hwnd(), visible ? p::SW_SHOWNOACTIVATE : p::SW_HIDE);
}

void ControlEditNativeImpl::on_focus_gained()
{
    // Focus is moved only when needed, so no extra WM_SETFOCUS round goes through on_set_focus.
    if (hwnd() && p::get_focus() != hwnd())
        p::set_focus(hwnd());
}

void ControlEditNativeImpl::on_focus_lost()
{
    // Only within the active form: a form being deactivated leaves the
    // platform focus to whoever takes it.
    if (hwnd() && p::get_focus() == hwnd() && p::get_active_window() == m_form_window)
        p::set_focus(m_form_window);
}

bool ControlEditNativeImpl::on_form_activated()
{
    if (!hwnd())
        return false;
    // Returning true tells the caller that the platform focus now sits in the edit window, not in
    // the form window.
    p::set_focus(hwnd());
    return true;
}

std::pair<size_t, size_t> ControlEditNativeImpl::selection() const
{
    if (!hwnd())
        return { 0, 0 };
    // EM_GETSEL packs the start into the low 16 bits of its result and the end into the high 16
    // bits.
    intptr_t packed = p::send_message(hwnd(), p::EM_GETSEL, 0, 0);
    return { size_t(packed & 0xFFFF), size_t((packed >> 16) & 0xFFFF) };
}

void ControlEditNativeImpl::set_selection(size_t anchor, size_t caret)
{
    if (hwnd())
        p::send_message(hwnd(), p::EM_SETSEL, anchor, intptr_t(caret));
}

void ControlEditNativeImpl::cut() { p::send_message(hwnd(), p::WM_CUT, 0, 0); }
void ControlEditNativeImpl::copy() { p::send_message(hwnd(), p::WM_COPY, 0, 0); }
void ControlEditNativeImpl::paste() { p::send_message(hwnd(), p::WM_PASTE, 0, 0); }
void ControlEditNativeImpl::clear() { p::send_message(hwnd(), p::WM_CLEAR, 0, 0); }
// EM_SETSEL with 0 and -1 selects the whole text.
void ControlEditNativeImpl::select_all() { p::send_message(hwnd(), p::EM_SETSEL, 0, -1); }

// Focus coming from the form window or one of its children stays inside the form. Focus coming
// from anywhere else first tells the owner container that it has the focus again. In both cases
// the framework's focus then moves to this control if it is not there yet, so the two focuses
// agree.
void ControlEditNativeImpl::on_set_focus(p::WindowHandle previous)
{
    p::WindowHandle parent = previous ? p::get_parent(previous) : nullptr;
    log() << u"ControlEditNativeImpl::WM_SETFOCUS hwnd=" << handle_number(hwnd()) << u" old_hwnd="
          << handle_number(previous) << u" par=" << handle_number(parent) << u"\n";
    if (previous == m_form_window || (parent && parent == m_form_window)) {
        log() << u"ControlEditNativeImpl::WM_SETFOCUS from us\n";
    } else {
        log() << u"ControlEditNativeImpl::WM_SETFOCUS from another app\n";
        m_edit.owner().set_has_focus(true);
    }
    if (!m_edit.is_focused())
        m_edit.take_focus();
}

// Only logs where the focus went; the framework's focus is left as it is.
void ControlEditNativeImpl::on_kill_focus(p::WindowHandle next)
{
    p::WindowHandle parent = next ? p::get_parent(next) : nullptr;
    log() << u"ControlEditNativeImpl::WM_KILLFOCUS hwnd=" << handle_number(hwnd()) << u" new_hwnd="
          << handle_number(next) << u" par=" << handle_number(parent) << u"\n";
    if (next == m_form_window || (parent && parent == m_form_window))
        log() << u"ControlEditNativeImpl::WM_KILLFOCUS to us\n";
    else
        log() << u"ControlEditNativeImpl::WM_KILLFOCUS to another app\n";
}

// Every message returns 0 and call_default is left as the hook passed it, so the edit's own
// handling is not suppressed.
intptr_t ControlEditNativeImpl::window_proc(uint32_t message, uintptr_t wparam, intptr_t, bool&)
{
    switch (message) {
    case p::WM_SETFOCUS:
        on_set_focus(reinterpret_cast<p::WindowHandle>(wparam));
        break;
    case p::WM_KILLFOCUS:
        on_kill_focus(reinterpret_cast<p::WindowHandle>(wparam));
        break;
    case p::WM_KEYDOWN:
        // The form hears the key too; the edit still handles it.
        if (Form* form = m_edit.form())
            form->on_keydown(key_from_virtual_key(uint32_t(wparam)));
        break;
    case p::WM_KEYUP:
        // Releases reach the form the same way as presses, so the form sees both halves of each
        // key.
        if (Form* form = m_edit.form())
            form->on_keyup(key_from_virtual_key(uint32_t(wparam)));
        break;
    default:
        break;
    }
    return 0;
}

intptr_t ControlEditNativeImpl::FormWatcher::window_proc(uint32_t message, uintptr_t wparam, intptr_t lparam,
    bool&)
{
    p::WindowHandle edit = m_owner.hwnd();
    // The high word of wparam is the notification code and lparam is the sending control. Only
    // EN_CHANGE from this edit passes, and the window's current text is then handed to the
    // control.
    if (message == p::WM_COMMAND && uint32_t(p::high_word(wparam)) == p::EN_CHANGE && edit
        && reinterpret_cast<p::WindowHandle>(lparam) == edit)
        m_owner.m_edit.native_text_changed(p::get_window_text(edit));
    return 0;
}

}
