#pragma once
// The soft-key menu manager of one form window: it builds the platform menu
// bar for the form, collects the items of the form's providers, decides what
// each soft key shows, fills the pop-ups when they open and turns the user's
// choice into a `command` event. FormImpl owns one and passes it the
// command, pop-up and hot-key messages of the form window.
//
// Three kinds exist: the smartphone manager, and the Pocket PC manager with
// and without the new shell. make_menu_manager picks one by the edition and
// has_new_shell().

#include <cstdint>
#include <memory>

namespace pelmo {

class Form;

class MenuManager {
public:
    virtual ~MenuManager() = default;
    // The form window's command message (WM_COMMAND wparam, lparam).
    virtual void on_command(uintptr_t wparam, intptr_t lparam) = 0;
    // A pop-up of the bar is about to open (WM_INITMENUPOPUP).
    virtual void on_menu_popup(uintptr_t wparam, intptr_t lparam) = 0;
    // A hot key of the form window (WM_HOTKEY; the smartphone Back key).
    virtual void on_hot_key(uintptr_t wparam, intptr_t lparam) = 0;
    // The items changed: rebuild them (or mark the soft keys for rebuilding).
    virtual void refresh(Form& form) = 0;
    // Before every modal loop and after every message of a form that has a
    // registered main menu: build the bar once the window is visible.
    virtual void update(Form& form) = 0;
    // Shows or hides the bar with the form.
    virtual void show(Form& form, bool visible) = 0;
};

enum class MenuManagerKind { Smartphone, PocketNewShell, PocketOldShell };

// The kind for this device: smartphone on smartphones, else the Pocket PC
// manager with or without the new shell.
MenuManagerKind menu_manager_kind();

// The manager of one form window, by kind.
std::unique_ptr<MenuManager> make_menu_manager(Form& form, MenuManagerKind kind);

// Tests may install a factory that replaces make_menu_manager's choice
// (null puts the built-in one back).
using MenuManagerFactory = std::unique_ptr<MenuManager> (*)(Form& form, MenuManagerKind kind);
void set_menu_manager_factory(MenuManagerFactory factory);

}
