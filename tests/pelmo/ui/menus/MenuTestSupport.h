/*
 * Tests sharing this fixture run with logging switched on in the registry and the skin loaded at
 * 240 by 320 before each test, and switched off after it. TestForm and SoftKeyItem reach the
 * form's menu bar through the menu-provider registration that SoftKeyItem keeps in step with its
 * visibility. Input goes in through press_key, tap and the platform's inject calls, and it waits
 * in the thread's queue, so drain has to run before any check of state, log or pixels.
 */
#pragma once
// What the menu and edit tests share: the application and the test skin, a
// form that records its commands and fills its "Menu" when it opens, a
// soft-key item control standing in for a button (offered to the form's
// menu bar while visible, clicked by the `command` with its name), and
// readers of the composed screen.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/platform/shell/MenuBar.h"
#include "pelmo/platform/window/DisplaySettings.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/skin/Properties.h"
#include "pelmo/system/FatalError.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/LogReader.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Registry.h"
#include "pelmo/system/Text.h"
#include "pelmo/ui/Application.h"
#include "pelmo/ui/ControlMenuMainImpl.h"
#include "pelmo/ui/Form.h"
#include "pelmo/ui/MenuItem.h"
#include "support/MessageLoop.h"
#include "support/ScreenPixels.h"

namespace menus_test {

using namespace pelmo;
using namespace pelmo::platform;
using pelmo::MenuItem;
using pelmo::Point;
using pelmo::Rect;
using pelmo::Size;

class TestForm : public Form {
public:
    TestForm(Form* parent, Properties& properties, std::u16string_view name = u"Menus")
        : Form(parent, properties, name)
        , menu_main(*this, u"MenuMain")
    {
    }

    bool command(std::u16string_view name) override
    {
        commands.emplace_back(name);
        // The command is recorded first and then still handed to Form, so that default handling
        // goes on as usual.
        return Form::command(name);
    }
    bool menu_opening(MenuItem& menu) override
    {
        ++menus_opened;
        // Entries are appended anew at each opening, and menus_opened counts the openings; the "!"
        // suffix lets a test tell the command that ran from the visible text.
        for (const std::u16string& entry : menu_entries) {
            MenuItem item;
            item.name = entry + u"!"; // the command differs from the text
            item.text = entry;
            menu.items.push_back(item);
        }
        return true;
    }
    bool on_keydown(Key key) override
    {
        keys_down.push_back(key);
        // With takes_esc set, Esc is swallowed here and Form never sees it.
        return takes_esc && key == Key::Esc ? true : Form::on_keydown(key);
    }

    ControlMenuMainImpl menu_main;
    std::vector<std::u16string> commands;
    std::vector<std::u16string> menu_entries;
    std::vector<Key> keys_down;
    int menus_opened { 0 };
    bool takes_esc { false };
};

// A control that is a soft-key item, as a button with a soft-key action is.
class SoftKeyItem : public Control, public MenuItemProvider {
public:
    SoftKeyItem(Container& owner, std::u16string_view name, std::u16string_view text,
        std::u16string_view slot, int z_order = 0, bool is_menu = false)
        : Control(owner, name, Binding::NoProperties)
        , m_text(text)
        , m_slot(slot)
        , m_is_menu(is_menu)
    {
        set_z_order(z_order);
        // Registering in the constructor assumes the control starts visible; later changes go
        // through on_visible_changed.
        form()->add_menu_provider(*this);
    }
    ~SoftKeyItem() override
    {
        // A hidden item has already been removed by on_visible_changed, so only a visible one is
        // removed here.
        if (is_visible())
            form()->remove_menu_provider(*this);
    }

    MenuItem menu_item() const override
    {
        MenuItem item;
        item.name = name();
        item.text = m_text;
        item.enabled = is_enabled();
        item.owner = const_cast<SoftKeyItem*>(this);
        if (m_is_menu) {
            // A menu key: its entries come when it opens.
            MenuItem placeholder;
            // A single placeholder entry makes the item a submenu; its real entries are added by
            // menu_opening when it opens.
            placeholder.name = u"#FakeId#";
            item.items.push_back(placeholder);
        }
        return item;
    }
    std::u16string_view slot_name() const override { return m_slot; }
    // The id follows the z order: z order 3 gives 1000003.
    int menu_id() const override { return 1000000 + z_order(); }

    bool command(std::u16string_view command_name) override
    {
        // Commands for other names go on to Control; only this item's own name counts as a click.
        if (command_name != name())
            return Control::command(command_name);
        ++clicks;
        return true;
    }
    void on_visible_changed(bool visible) override
    {
        if (visible)
            form()->add_menu_provider(*this);
        else
            form()->remove_menu_provider(*this);
    }
    // The bar is rebuilt so the item's enabled flag shows in its button.
    void on_enabled_changed(bool) override { form()->refresh_menu_bar(); }
    // Neither pen nor focus reaches this control; it is used only through the menu bar.
    bool contains_point(Point) const override { return false; }
    bool wants_focus() const override { return false; }

    int clicks { 0 };

private:
    std::u16string m_text;
    std::u16string m_slot;
    bool m_is_menu;
};

// Runs what waits in the thread's queue (paints included).
inline void drain() { message_loop::run_pending(); }

inline void press_key(uint32_t key)
{
    inject_key(key, true);
    inject_key(key, false);
}

inline void tap(Point p)
{
    inject_pointer_down(p);
    inject_pointer_up(p);
}

inline Rect left_half()
{
    Rect b = bottom_bar_rect();
    // The bottom bar is split at its integer midpoint; right_half starts at the same x, so the two
    // halves share that column.
    return { b.left, b.top, (b.left + b.right) / 2, b.bottom };
}
inline Rect right_half()
{
    Rect b = bottom_bar_rect();
    return { (b.left + b.right) / 2, b.top, b.right, b.bottom };
}
inline Point centre(const Rect& r) { return { (r.left + r.right) / 2, (r.top + r.bottom) / 2 }; }

using screen_pixels::count_pixels;

// The texts of the form's bar buttons.
inline std::vector<std::u16string> bar_texts(const Form& form)
{
    std::vector<std::u16string> texts;
    WindowHandle bar = find_menu_bar(form.window());
    for (int i = 0; i < menu_bar_button_count(bar); ++i)
        texts.push_back(get_menu_bar_button(bar, i)->text);
    return texts;
}

inline std::vector<std::u16string> log_lines()
{
    // The log is flushed before the file is read, so that lines written just now are included.
    pelmo::flush_log();
    return tonaro::testing::read_log_file().lines;
}

inline bool logged(std::u16string_view text)
{
    for (const std::u16string& line : log_lines()) {
        if (line.find(text) != std::u16string::npos)
            return true;
    }
    return false;
}

inline int count_if_logged(std::u16string_view text)
{
    int n = 0;
    for (const std::u16string& line : log_lines())
        n += line.find(text) != std::u16string::npos;
    return n;
}

class MenusTest : public ::testing::Test {
protected:
    MenusTest()
    {
        // Logging is switched on before any form is built, so the constructors' log lines are
        // already recorded; the destructor switches it off again.
        write_dword(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Log", 1);
        skin = std::make_unique<Properties>(device_path(MENUS_TEST_SKIN), Size { 240, 320 });
    }
    ~MenusTest() override { write_dword(u"HKEY_CURRENT_USER\\Software\\ZEMA", u"Log", 0); }

    // Members are built before the constructor body runs, so the application exists before the
    // skin is loaded.
    Application app { nullptr };
    std::unique_ptr<Properties> skin;
};

}
