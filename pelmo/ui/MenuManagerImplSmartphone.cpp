/*
 * Runs a smartphone form's two soft keys. update creates the shell's soft-key bar once the form
 * window is visible and, when marked dirty, writes each key's text and enabled state; a soft-key
 * command splits the form's current items again and either runs the key's single item or tracks a
 * pop-up of its entries. The Back hot key is offered to the form as Esc and Backspace, and is
 * passed on to the focus window when nothing takes it.
 */
#include "pelmo/ui/MenuManagerImplSmartphone.h"

#include "pelmo/platform/shell/MenuBar.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/Log.h"
#include "pelmo/ui/Form.h"

namespace pelmo {

using platform::create_menu_bar;
using platform::destroy_window;
using platform::get_class_name;
using platform::get_focus;
using platform::get_window_text;
using platform::high_word;
using platform::HOTKEY_ID_BACK;
using platform::IDM_SHELL_SOFT_KEY_LEFT;
using platform::IDM_SHELL_SOFT_KEY_RIGHT;
using platform::IDR_SHELL_SOFT_KEYS;
using platform::is_window;
using platform::is_window_visible;
using platform::low_word;
using platform::menu_bar_enable_button;
using platform::menu_bar_override_back_key;
using platform::menu_bar_set_button_text;
using platform::MenuBarSource;
using platform::MenuEntry;
using platform::MOD_KEYUP;
using platform::Point;
using platform::Rect;
using platform::screen_work_area;
using platform::send_back_to_focus_window;
using platform::show_window;
using platform::SW_HIDE;
using platform::SW_SHOWNOACTIVATE;
using platform::TPM_BOTTOMALIGN;
using platform::TPM_LEFTALIGN;
using platform::TPM_RIGHTALIGN;
using platform::track_popup_menu;
using platform::VK_TBACK;
using platform::WindowHandle;
using platform::WM_HOTKEY;

MenuManagerImplSmartphone::MenuManagerImplSmartphone(Form& form)
    : m_form(form)
{
}

MenuManagerImplSmartphone::~MenuManagerImplSmartphone()
{
    if (is_window(m_bar))
        destroy_window(m_bar);
}

void MenuManagerImplSmartphone::on_command(uintptr_t wparam, intptr_t)
{
    uint32_t id = uint32_t(low_word(wparam));
    if (id == IDM_SHELL_SOFT_KEY_LEFT || id == IDM_SHELL_SOFT_KEY_RIGHT)
        press_key(id == IDM_SHELL_SOFT_KEY_LEFT);
}

void MenuManagerImplSmartphone::press_key(bool left)
{
    // Collected again on every press, so the key acts on the items as they are now, not as last
    // shown.
    soft_keys::SoftKeys keys = soft_keys::split(m_form, soft_keys::collect(m_form));
    soft_keys::SoftKey& key = left ? keys.left : keys.right;
    if (key.empty())
        return;
    std::vector<MenuItem>* shown = &key.items;
    // One disabled item does nothing, one plain item runs at once, and one with sub-items opens a
    // menu of those sub-items; several items are all shown.
    if (key.items.size() == 1) {
        MenuItem& only = key.items.front();
        if (!only.enabled)
            return;
        if (only.items.empty()) {
            soft_keys::run(m_form, only);
            return;
        }
        soft_keys::open_sub_menu(m_form, only);
        shown = &only.items;
    }
    // Cleared so that the returned id can only name an entry of this pop-up.
    m_commands.clear();
    std::vector<MenuEntry> entries = soft_keys::entries_of(m_form, *shown, m_commands);
    Rect work = screen_work_area();
    // The pop-up hangs from the work area's bottom-left corner for the left key and its
    // bottom-right corner for the right.
    Point corner { left ? work.left : work.right, work.bottom };
    uint32_t flags = (left ? TPM_LEFTALIGN : TPM_RIGHTALIGN) | TPM_BOTTOMALIGN;
    uint32_t chosen = track_popup_menu(m_form.window(), entries, corner, flags);
    // Zero means nothing was chosen.
    if (chosen)
        m_commands.raise(m_form, chosen);
}

void MenuManagerImplSmartphone::on_menu_popup(uintptr_t, intptr_t)
{
    // The soft keys' menus are filled before they are tracked.
}

void MenuManagerImplSmartphone::on_hot_key(uintptr_t wparam, intptr_t lparam)
{
    // Only the Back hot key is handled, checked by its id and by the virtual key in lparam's high
    // word.
    if (wparam != HOTKEY_ID_BACK || uint32_t(high_word(uintptr_t(lparam))) != VK_TBACK)
        return;
    WindowHandle focus = get_focus();
    std::u16string focus_class = focus ? get_class_name(focus) : std::u16string();
    // In a text field Back deletes a character; in an empty one it is Back
    // again, so that a dialog with a field can still be left.
    if ((focus_class == u"EDIT" || focus_class == u"CAPEDIT") && !get_window_text(focus).empty()) {
        send_back_to_focus_window(WM_HOTKEY, wparam, lparam);
        return;
    }
    // The modifier bits in lparam's low word tell the release apart from the press.
    bool release = (low_word(uintptr_t(lparam)) & MOD_KEYUP) != 0;
    if (release) {
        m_form.on_keyup(Key::Esc);
        m_form.on_keyup(Key::Backspace);
        // Back goes on to the focus window on release only when the press was left unhandled by a
        // form without a parent form.
        if (m_back_pending) {
            m_back_pending = false;
            log() << u"SHSendBackToFocusWindow\n";
            send_back_to_focus_window(WM_HOTKEY, wparam, lparam);
        }
        return;
    }
    // Short-circuits: Backspace is offered only when Esc is not taken.
    bool handled = m_form.on_keydown(Key::Esc) || m_form.on_keydown(Key::Backspace);
    if (!handled && !m_form.parent_form()) {
        log() << u"want_to_go_back = true\n";
        m_back_pending = true;
    }
}

void MenuManagerImplSmartphone::refresh(Form& form)
{
    m_keys_dirty = true;
    // A bar on the screen shows the change at once, not only after the
    // form's next message.
    if (m_bar)
        update(form);
}

void MenuManagerImplSmartphone::update(Form& form)
{
    if (!m_bar && is_window_visible(form.window())) {
        m_bar = create_menu_bar(form.window(), IDR_SHELL_SOFT_KEYS, MenuBarSource::Shell);
        if (!m_bar) {
            log() << u"ERROR: SHCreateMenuBar failed\n";
            return;
        }
        menu_bar_override_back_key(m_bar, true);
        // Marked dirty so that the new bar gets its texts in this same call.
        m_keys_dirty = true;
    }
    if (!m_bar || !m_keys_dirty)
        return;
    m_keys_dirty = false;
    soft_keys::SoftKeys keys = soft_keys::split(form, soft_keys::collect(form));
    menu_bar_set_button_text(m_bar, IDM_SHELL_SOFT_KEY_LEFT, keys.left.text);
    menu_bar_set_button_text(m_bar, IDM_SHELL_SOFT_KEY_RIGHT, keys.right.text);
    menu_bar_enable_button(m_bar, IDM_SHELL_SOFT_KEY_LEFT, soft_keys::is_usable(keys.left));
    menu_bar_enable_button(m_bar, IDM_SHELL_SOFT_KEY_RIGHT, soft_keys::is_usable(keys.right));
}

void MenuManagerImplSmartphone::show(Form&, bool visible)
{
    if (m_bar)
        show_window(m_bar, visible ? SW_SHOWNOACTIVATE : SW_HIDE);
}

}
