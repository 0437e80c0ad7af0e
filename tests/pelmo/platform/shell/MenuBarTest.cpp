/*
 * Drives the menu bar through the window layer: a bar is created for an owner window from a
 * program or shell resource id. Its buttons, drop-down menus and images are then checked through
 * the bar's accessors, through injected pen and key input, and by counting accent and text pixels
 * in the bottom bar area. The Owner window records every message and refills each pop-up when it
 * opens, so the tests see what a command reaches the owner with. g_owner ties the plain window
 * procedure to the current test's Owner, and each test clears it before that Owner goes out of
 * scope. run_pending follows each input or change so messages and painting are done before the
 * check.
 */
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "pelmo/platform/shell/MenuBar.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Menu.h"
#include "support/ScreenPixels.h"

using namespace window_test;
using screen_pixels::count_pixels;

namespace {

// Colours counted by count_pixels: the accent shows a pressed key or the check-mark image, and
// bar_text shows the button captions.
constexpr Color accent = rgb(0xFF, 0x7A, 0x1A);
constexpr Color bar_text = rgb(0xF2, 0xF5, 0xF7);

// A form-like owner that refills a pop-up when it opens, as a menu
// manager does.
struct Owner {
    // Holds every message the owner window receives; make_owner stores its address as that
    // window's data.
    Recorder recorder;
    // Counts WM_INITMENUPOPUP messages, one for each drop-down opened.
    int popups_opened { 0 };
};
// A global because owner_proc is a plain function with no captured state. make_owner sets it, and
// each test sets it back to null at its end.
Owner* g_owner = nullptr;

// Refills the pop-up every time it opens. It is cleared first, so repeated openings never pile up
// entries, and then gets Open (101), a disabled Grey (102) and Save (103). Every message, this one
// included, is then passed on to recording_proc.
intptr_t owner_proc(WindowHandle window, uint32_t id, uintptr_t wparam, intptr_t lparam)
{
    if (id == WM_INITMENUPOPUP && g_owner) {
        ++g_owner->popups_opened;
        auto menu = reinterpret_cast<MenuHandle>(wparam);
        clear_menu(menu);
        append_menu(menu, { u"Open", 101 });
        append_menu(menu, { u"Grey", 102, false });
        append_menu(menu, { u"Save", 103 });
    }
    return recording_proc(window, id, wparam, lparam);
}

WindowHandle make_owner(Owner& owner)
{
    register_class({ u"BarOwner", 0, owner_proc });
    g_owner = &owner;
    WindowHandle w = create_window(u"BarOwner", u"owner", WS_POPUP, 0, 52, 480, 536, nullptr);
    set_window_data(w, &owner.recorder);
    show_window(w, SW_SHOW);
    // Lets the show and paint messages run before the test starts injecting input.
    run_pending();
    return w;
}

// The left half of the bottom bar, where the left soft key is drawn; a bar from 0 to 480 gives 0
// to 240.
Rect left_half()
{
    Rect b = bottom_bar_rect();
    return { b.left, b.top, (b.left + b.right) / 2, b.bottom };
}
Point centre(const Rect& r) { return { (r.left + r.right) / 2, (r.top + r.bottom) / 2 }; }

// A full key press: key down, then key up.
void press_key(uint32_t key)
{
    inject_key(key, true);
    inject_key(key, false);
}

}

// Ids 117, 121, 1117 and 1121 from the program give the listed commands, and 18100 comes from the
// shell's resources. Ids 122 and 1116 have no resource, and 117 asked of the shell fails, so the
// source matters as well as the id.
TEST(MenuBar, ComesFromTheProgramsAndTheShellsResources)
{
    Owner owner;
    WindowHandle w = make_owner(owner);
    struct ResourceCase {
        uint32_t id;
        MenuBarSource source;
        std::vector<uint32_t> commands; // empty: no such resource
    } cases[] = {
        { 117, MenuBarSource::Program, { 40011 } },
        { 121, MenuBarSource::Program, { 40011 } },
        { 1117, MenuBarSource::Program, { 40000, 40001 } },
        { 1121, MenuBarSource::Program, { 40000, 40001 } },
        { 18100, MenuBarSource::Shell, { IDM_SHELL_SOFT_KEY_LEFT, IDM_SHELL_SOFT_KEY_RIGHT } },
        { 122, MenuBarSource::Program, {} },
        { 1116, MenuBarSource::Program, {} },
        { 117, MenuBarSource::Shell, {} },
    };
    for (const ResourceCase& c : cases) {
        SCOPED_TRACE(c.id);
        WindowHandle bar = create_menu_bar(w, c.id, c.source);
        if (c.commands.empty()) {
            EXPECT_EQ(bar, nullptr);
            continue;
        }
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(find_menu_bar(w), bar);
        ASSERT_EQ(menu_bar_button_count(bar), int(c.commands.size()));
        for (size_t i = 0; i < c.commands.size(); ++i)
            EXPECT_EQ(get_menu_bar_button(bar, int(i))->command, c.commands[i]);
        // A second bar for the same window is refused while the first exists, so each case
        // destroys its bar before the next.
        EXPECT_EQ(create_menu_bar(w, c.id, c.source), nullptr) << "one bar per window";
        destroy_window(bar);
    }
    // The new-shell bar's right button drops down "New".
    WindowHandle bar = create_menu_bar(w, 1117);
    MenuHandle popup = menu_bar_sub_menu(bar, 40001);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(get_menu_item_count(popup), 1);
    EXPECT_EQ(get_menu_item(popup, 0)->text, u"New");
    EXPECT_EQ(get_menu_item(popup, 0)->command, 40002u);
    // This bar's left button gets no caption from its resource.
    EXPECT_EQ(get_menu_bar_button(bar, 0)->text, u"");
    // Destroying the owner takes the bar and its drop-down menu with it, and the checks below
    // confirm both handles are gone.
    destroy_window(w);
    EXPECT_FALSE(is_window(bar)) << "the bar goes with its window";
    EXPECT_FALSE(is_menu(popup));
    g_owner = nullptr;
}

TEST(MenuBar, SoftKeysCommandByPenAndKeysAndDropDownTheirMenu)
{
    Owner owner;
    WindowHandle w = make_owner(owner);
    // 1118 must give buttons with commands 40000 and 40001, which the next lines relabel.
    WindowHandle bar = create_menu_bar(w, 1118);
    ASSERT_NE(bar, nullptr);
    menu_bar_set_button_text(bar, 40000, u"Start");
    menu_bar_set_button_text(bar, 40001, u"Menu");
    run_pending();
    // More than 20 pixels of the caption colour in the left half show that the caption was
    // painted.
    EXPECT_GT(count_pixels(left_half(), bar_text), 20) << "the left key's text is drawn";

    // The pen: pressed look while held, the command on release.
    inject_pointer_down(centre(left_half()));
    run_pending();
    // Holding the pen paints the key in the accent colour (over 100 pixels), and no WM_COMMAND has
    // been sent yet.
    EXPECT_GT(count_pixels(left_half(), accent), 100) << "pressed";
    EXPECT_EQ(owner.recorder.count(WM_COMMAND), 0) << "nothing before the release";
    inject_pointer_up(centre(left_half()));
    run_pending();
    EXPECT_EQ(count_pixels(left_half(), accent), 0);
    // The release sends exactly one WM_COMMAND, with the button's command in wparam and the bar's
    // handle in lparam.
    ASSERT_EQ(owner.recorder.count(WM_COMMAND), 1);
    EXPECT_EQ(owner.recorder.last(WM_COMMAND)->wparam, 40000u);
    EXPECT_EQ(owner.recorder.last(WM_COMMAND)->lparam, reinterpret_cast<intptr_t>(bar));

    // A press dragged off the key does nothing.
    inject_pointer_down(centre(left_half()));
    // The release at (10, 300) lies off the key, so the press is dropped and the count stays at
    // one.
    inject_pointer_up({ 10, 300 });
    run_pending();
    EXPECT_EQ(owner.recorder.count(WM_COMMAND), 1);

    // F1 is the left key.
    press_key(VK_F1);
    run_pending();
    // F1 commands the left key just as the pen does.
    EXPECT_EQ(owner.recorder.count(WM_COMMAND), 2);

    // F2 drops the right key's menu down: the owner fills it, the arrows
    // skip the disabled entry, Enter chooses.
    press_key(VK_F2);
    // Enter then chooses Save (103), which the arrows reach only by passing over the disabled Grey
    // entry.
    press_key(VK_DOWN);
    press_key(VK_DOWN);
    press_key(VK_RETURN);
    run_pending();
    EXPECT_EQ(owner.popups_opened, 1);
    ASSERT_EQ(owner.recorder.count(WM_COMMAND), 3);
    EXPECT_EQ(owner.recorder.last(WM_COMMAND)->wparam, 103u);
    // A command chosen from the drop-down carries lparam 0, unlike a key's command, which carries
    // the bar's handle.
    EXPECT_EQ(owner.recorder.last(WM_COMMAND)->lparam, 0);
    // Choosing an entry closes the pop-up window, looked up here by its class name.
    EXPECT_EQ(find_window(u"PelmoPopupMenu"), nullptr);

    // Esc closes the menu without a command.
    press_key(VK_F2);
    press_key(VK_ESCAPE);
    run_pending();
    // Each opening sends WM_INITMENUPOPUP again, so the count reaches two even though nothing was
    // chosen.
    EXPECT_EQ(owner.popups_opened, 2);
    EXPECT_EQ(owner.recorder.count(WM_COMMAND), 3);

    // A disabled key neither presses nor commands.
    menu_bar_enable_button(bar, 40000, false);
    press_key(VK_F1);
    inject_pointer_down(centre(left_half()));
    inject_pointer_up(centre(left_half()));
    run_pending();
    EXPECT_EQ(owner.recorder.count(WM_COMMAND), 3);
    destroy_window(w);
    g_owner = nullptr;
}

TEST(MenuBar, IsShownOnlyWithItsWindowActiveAndVisible)
{
    Owner owner;
    WindowHandle w = make_owner(owner);
    WindowHandle bar = create_menu_bar(w, 1119);
    menu_bar_set_button_text(bar, 40000, u"Start");
    run_pending();
    EXPECT_GT(count_pixels(left_half(), bar_text), 20);
    // The bar is a window of its own. Hiding it removes both its drawing and its F1 handling while
    // the owner stays visible.
    show_window(bar, SW_HIDE);
    run_pending();
    EXPECT_EQ(count_pixels(left_half(), bar_text), 0) << "hidden bar";
    press_key(VK_F1);
    run_pending();
    EXPECT_EQ(owner.recorder.count(WM_COMMAND), 0) << "a hidden bar takes no keys";
    show_window(bar, SW_SHOW);
    run_pending();
    EXPECT_GT(count_pixels(left_half(), bar_text), 20);

    // Another active window has its own (empty) bar.
    Recorder other;
    // A second window that takes over the screen area shows its own empty bar. Destroying it
    // brings the owner's bar back.
    WindowHandle o = make_window(other, { 0, 52, 480, 588 });
    run_pending();
    EXPECT_EQ(count_pixels(left_half(), bar_text), 0);
    destroy_window(o);
    run_pending();
    EXPECT_GT(count_pixels(left_half(), bar_text), 20);
    show_window(w, SW_HIDE);
    run_pending();
    // Hiding the owner hides its bar too.
    EXPECT_EQ(count_pixels(left_half(), bar_text), 0) << "hidden with its window";
    destroy_window(w);
    g_owner = nullptr;
}

TEST(MenuBar, ToolBarButtonsCarryImagesOfTheScreensResolution)
{
    Owner owner;
    WindowHandle w = make_owner(owner);
    WindowHandle bar = create_menu_bar(w, 120);
    ASSERT_NE(bar, nullptr);
    // menu_bar_add_bitmap gives -1 when the bitmap's image size differs from the size asked for or
    // the id has no bitmap. Otherwise it gives the index of the bitmap's first image in the bar.
    EXPECT_EQ(menu_bar_add_bitmap(bar, 115, 32), -1) << "115 holds 16-pixel images";
    EXPECT_EQ(menu_bar_add_bitmap(bar, 999, 32), -1);
    // Resource 125 holds eight 32-pixel images, which start at index 0 in this bar.
    int first = menu_bar_add_bitmap(bar, 125, 32);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(menu_bar_image_count(bar), 8);
    // Once 32-pixel images are in the bar, 16-pixel ones are refused.
    EXPECT_EQ(menu_bar_add_bitmap(bar, 115, 16), -1) << "one image size per bar";

    // Deleting at index 0 until no button is left empties the bar, so no accent pixel remains from
    // its resource buttons.
    while (menu_bar_button_count(bar) > 0)
        menu_bar_delete_button(bar, 0);
    run_pending();
    Rect all = bottom_bar_rect();
    EXPECT_EQ(count_pixels(all, accent), 0);
    // Image 0 is the accent check mark; an image alone makes a square-ish
    // button one and a half bars wide.
    menu_bar_add_button(bar, { 100, u"", first + 0 });
    menu_bar_add_button(bar, { 101, u"&Later", -1 });
    run_pending();
    EXPECT_GT(count_pixels(all, accent), 30) << "the image is drawn";
    // Tool-bar buttons stand from the left: the second is left of the middle.
    Rect b = bottom_bar_rect();
    int height = b.height();
    // The point height * 3 / 2 + height / 2 from the left lies half a bar height inside the second
    // button, since the first button is one and a half heights wide. A 40-pixel bar gives 60 + 20
    // = 80.
    inject_pointer_down({ b.left + height * 3 / 2 + height / 2, centre(b).y });
    inject_pointer_up({ b.left + height * 3 / 2 + height / 2, centre(b).y });
    // F1 goes to the first button (100) after the pen has pressed 101; the loop below checks that
    // order.
    press_key(VK_F1);
    run_pending();
    ASSERT_EQ(owner.recorder.count(WM_COMMAND), 2);
    int commands = 0;
    // Walks the recorded messages in order: the first WM_COMMAND must carry 101 and the second
    // 100.
    for (const Message& m : owner.recorder.seen) {
        if (m.id == WM_COMMAND) {
            EXPECT_EQ(m.wparam, commands++ == 0 ? 101u : 100u);
        }
    }
    destroy_window(w);
    g_owner = nullptr;
}
