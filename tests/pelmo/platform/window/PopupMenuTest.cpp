/*
 * Tests track_popup_menu by acting on the open menu from inside its modal loop. A 20 ms timer on
 * the owner fires owner_proc, which finds the menu window, stores its rect in g_menu_rect and,
 * through g_pending, injects taps or keys for one Act. Each call is bracketed by setting g_pending
 * and the timer and clearing both afterwards. Results are checked against the returned command (0
 * when nothing is chosen), the menu window being gone, the owner staying active and no capture
 * being left; the last test checks placement against the work area.
 */
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/WindowPopupMenu.h"

using namespace window_test;

namespace {

MenuEntry entry(const char16_t* text, uint32_t command, bool enabled)
{
    // Only text, command and enabled are set, giving a plain leaf entry.
    MenuEntry e;
    e.text = text;
    e.command = command;
    e.enabled = enabled;
    return e;
}

std::vector<MenuEntry> edit_menu()
{
    // The edit menu holds disabled Cut (11), Copy (12), a separator, and More with command 0,
    // whose sub-menu holds Select All (15).
    MenuEntry line;
    line.separator = true;
    MenuEntry more = entry(u"More", 0, true);
    more.entries = { entry(u"Select All", 15, true) };
    return { entry(u"Cut", 11, false), entry(u"Copy", 12, true), line, more };
}

// The middle of row 0 or 1 of the edit menu: three full rows and a half
// high separator between a 2-pixel border.
Point row_center(WindowHandle menu, int row)
{
    Rect r = get_window_rect(menu);
    // The height minus two 2-pixel borders holds 3.5 units (three rows plus a half-unit
    // separator), so one unit is 2/7 of it; a height of 200 gives 196 * 2 / 7 = 56.
    int unit = (r.height() - 4) * 2 / 7;
    // Row r's centre is top + border + r units + half a unit; with top 300 and a unit of 56, row 1
    // is at 300 + 2 + 56 + 28 = 386.
    return { (r.left + r.right) / 2, r.top + 2 + unit * row + unit / 2 };
}

// Kept outside the menu's lifetime so tests can check placement after track_popup_menu has
// returned.
Rect g_menu_rect;

enum class Act { TapCopy, TapDisabledCut, TapOutside, Escape, KeysDownEnter, SubMenu };

// stage counts the timer ticks that found the menu open; each test case makes a fresh Pending so
// it starts at 0.
struct Pending {
    Act act;
    WindowHandle owner;
    int stage { 0 };
};
// Points at a local Pending of the running test and is null otherwise, so ticks outside a menu
// fall through to the default procedure.
Pending* g_pending = nullptr;

// Acts on the menu from inside its loop (a timer of the owner keeps running).
intptr_t owner_proc(WindowHandle window, uint32_t id, uintptr_t wparam, intptr_t lparam)
{
    if (id == WM_TIMER && g_pending) {
        WindowHandle menu = find_window(u"PelmoPopupMenu");
        // Ticks before the menu window exists neither act nor advance stage.
        if (!menu)
            return 0;
        g_menu_rect = get_window_rect(menu);
        Pending& p = *g_pending;
        // The comparison uses stage's old value, so the first tick with the menu open sees stage
        // 1. Each act except SubMenu happens on that tick only. SubMenu opens the sub-menu at
        // stage 1 and chooses in it at stage 4, leaving ticks in between.
        if (p.stage++ > 0 && p.act != Act::SubMenu)
            return 0;
        switch (p.act) {
        case Act::TapCopy:
            inject_pointer_down(row_center(menu, 1));
            inject_pointer_up(row_center(menu, 1));
            break;
        case Act::TapDisabledCut:
            inject_pointer_down(row_center(menu, 0));
            // A tap on disabled Cut must leave the menu open, so Escape then closes it and the
            // expected result is 0.
            inject_pointer_up(row_center(menu, 0));
            inject_key(VK_ESCAPE, true);
            break;
        case Act::TapOutside:
            // (5, 600) lies outside a menu opened at (100, 300).
            inject_pointer_down({ 5, 600 });
            inject_pointer_up({ 5, 600 });
            break;
        case Act::Escape:
            inject_key(VK_ESCAPE, true);
            break;
        case Act::KeysDownEnter:
            // From nothing highlighted: Down reaches Copy (Cut is disabled).
            inject_key(VK_DOWN, true);
            inject_key(VK_RETURN, true);
            break;
        case Act::SubMenu:
            if (p.stage == 1) {
                inject_key(VK_UP, true); // wraps round to "More"
                inject_key(VK_RIGHT, true);
            } else if (p.stage == 4) {
                inject_key(VK_RETURN, true); // nothing highlighted in the sub-menu yet
                inject_key(VK_DOWN, true);
                inject_key(VK_RETURN, true);
            }
            break;
        }
        return 0;
    }
    return default_window_proc(window, id, wparam, lparam);
}

}

TEST(PopupMenu, TapsKeysAndDismissals)
{
    register_class({ u"MenuOwner", 0, owner_proc });
    WindowHandle owner
        = create_window(u"MenuOwner", u"owner", WS_POPUP | WS_VISIBLE, 0, 52, 480, 536, nullptr);
    // Expected commands: 12 for Copy, 15 for Select All, and 0 when the menu closes with no
    // choice.
    struct MenuCase {
        const char* name;
        Act act;
        uint32_t expected;
    } cases[] = {
        { "tap on an entry", Act::TapCopy, 12 },
        { "tap on a disabled entry does nothing", Act::TapDisabledCut, 0 },
        { "tap outside dismisses", Act::TapOutside, 0 },
        { "escape dismisses", Act::Escape, 0 },
        { "down and enter", Act::KeysDownEnter, 12 },
        { "an entry of the sub-menu", Act::SubMenu, 15 },
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pending pending { c.act, owner };
        g_pending = &pending;
        set_timer(owner, 1, 20);
        uint32_t chosen = track_popup_menu(owner, edit_menu(), { 100, 300 }, TPM_LEFTALIGN | TPM_TOPALIGN);
        // The timer and g_pending are cleared before the loop's Pending goes out of scope, so no
        // tick can act on the next case's menu with it.
        kill_timer(owner, 1);
        g_pending = nullptr;
        EXPECT_EQ(chosen, c.expected);
        EXPECT_EQ(find_window(u"PelmoPopupMenu"), nullptr);
        EXPECT_EQ(get_active_window(), owner) << "the menu never takes the activation";
        EXPECT_EQ(get_capture(), nullptr);
    }
    destroy_window(owner);
}

TEST(PopupMenu, ALongMenuFitsBetweenTheBars)
{
    register_class({ u"MenuOwner", 0, owner_proc });
    WindowHandle owner
        = create_window(u"MenuOwner", u"owner", WS_POPUP | WS_VISIBLE, 0, 52, 480, 536, nullptr);
    std::vector<MenuEntry> long_menu;
    for (int i = 0; i < 14; ++i)
        long_menu.push_back(entry(u"Entry", uint32_t(i + 1), true));
    Pending pending { Act::Escape, owner };
    g_pending = &pending;
    set_timer(owner, 1, 20);
    track_popup_menu(owner, long_menu, { 480, 588 }, TPM_RIGHTALIGN | TPM_BOTTOMALIGN);
    kill_timer(owner, 1);
    g_pending = nullptr;
    Rect work = screen_work_area();
    EXPECT_GE(g_menu_rect.top, work.top);
    EXPECT_LE(g_menu_rect.bottom, work.bottom);
    // Fourteen rows of 28 pixels plus the borders is 14 * 28 + 4 = 396 pixels; rows must not be
    // squeezed below 28 for the menu to fit.
    EXPECT_GE((g_menu_rect.height() - 4) / 14, 28) << "rows stay big enough for a thumb";
    destroy_window(owner);
}

TEST(PopupMenu, AlignsToThePointAndStaysInTheWorkArea)
{
    register_class({ u"MenuOwner", 0, owner_proc });
    WindowHandle owner
        = create_window(u"MenuOwner", u"owner", WS_POPUP | WS_VISIBLE, 0, 52, 480, 536, nullptr);
    struct PlaceCase {
        Point point;
        uint32_t flags;
        // corner is where the menu's right and bottom edges, or its left and bottom edges, must
        // land; right_bottom says which pair to compare.
        Point corner; // the menu corner the point names
        bool right_bottom;
    } cases[] = {
        { { 480, 588 }, TPM_RIGHTALIGN | TPM_BOTTOMALIGN, { 480, 588 }, true },
        { { 0, 588 }, TPM_LEFTALIGN | TPM_BOTTOMALIGN, { 0, 588 }, false },
        // Pushed back inside the work area: the bottom bar would cover it.
        { { 470, 630 }, TPM_LEFTALIGN | TPM_TOPALIGN, { 480, 588 }, true },
    };
    for (const PlaceCase& c : cases) {
        Pending pending { Act::Escape, owner };
        g_pending = &pending;
        set_timer(owner, 1, 20);
        track_popup_menu(owner, edit_menu(), c.point, c.flags);
        kill_timer(owner, 1);
        g_pending = nullptr;
        // In the third case a menu dropped down and right from (470, 630) would leave the work
        // area, so it is expected flush with the right edge (480) and bottom edge (588).
        if (c.right_bottom) {
            EXPECT_EQ(g_menu_rect.right, c.corner.x);
            EXPECT_EQ(g_menu_rect.bottom, c.corner.y);
        } else {
            EXPECT_EQ(g_menu_rect.left, c.corner.x);
            EXPECT_EQ(g_menu_rect.bottom, c.corner.y);
        }
    }
    destroy_window(owner);
}
