// Hot keys, screen size changes, the input panel state, full screen and the
// window icon: what the forms need of the shell besides windows.

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "pelmo/platform/window/DisplaySettings.h"
#include "pelmo/platform/window/FullScreen.h"
#include "pelmo/platform/window/HotKeys.h"
#include "pelmo/platform/window/Icons.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/InputPanel.h"
#include "pelmo/system/DeviceFacts.h"

using namespace window_test;

// A registered hot key turns key input into WM_HOTKEY messages for its window, and the window gets
// no key messages while it stays registered.
TEST(HotKeys, ARegisteredKeyReachesItsWindowAsAHotKeyPressAndRelease)
{
    Recorder r;
    WindowHandle w = make_window(r, { 0, 52, 480, 588 });
    run_pending();
    const struct {
        const char* name;
        uint32_t modifiers;
        int hot_keys;
        intptr_t release;
    } cases[] = {
        { "releases asked for", MOD_KEYUP, 2, intptr_t(MOD_KEYUP | VK_ESCAPE << 16) },
        { "presses only: the release is swallowed", 0, 1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both passes reuse id 3; this works because each pass ends by unregistering it.
        ASSERT_TRUE(register_hot_key(w, 3, c.modifiers, VK_ESCAPE));
        // Registering the same id on the same window a second time fails.
        EXPECT_FALSE(register_hot_key(w, 3, c.modifiers, VK_ESCAPE)); // the id is taken
        r.seen.clear();
        inject_key(VK_ESCAPE, true);
        inject_key(VK_ESCAPE, false);
        run_pending();
        // Neither the press nor the release reaches the window as a key message.
        EXPECT_EQ(r.count(WM_KEYDOWN) + r.count(WM_KEYUP), 0);
        ASSERT_EQ(r.count(WM_HOTKEY), c.hot_keys);
        // The press comes first: wparam is the hot key id, and lparam holds no modifiers, only the
        // key code shifted into the high word.
        EXPECT_EQ(r.seen[0].wparam, 3u);
        EXPECT_EQ(r.seen[0].lparam, intptr_t(VK_ESCAPE << 16));
        if (c.hot_keys == 2) {
            EXPECT_EQ(r.last(WM_HOTKEY)->lparam, c.release);
        }
        EXPECT_TRUE(unregister_hot_key(w, 3));
    }
    // Unregistered, the key is a key again.
    r.seen.clear();
    inject_key(VK_ESCAPE, true);
    inject_key(VK_ESCAPE, false);
    run_pending();
    EXPECT_EQ(r.count(WM_HOTKEY), 0);
    EXPECT_EQ(r.count(WM_KEYDOWN), 1);
    destroy_window(w);
}

TEST(HotKeys, TheActiveWindowsRegistrationWins)
{
    Recorder back, front;
    WindowHandle b = make_window(back, { 0, 52, 480, 588 });
    WindowHandle f = make_window(front, { 40, 100, 400, 400 });
    run_pending();
    ASSERT_TRUE(register_hot_key(f, 1, 0, VK_ESCAPE));
    // Both registrations are for Escape with different ids, and b's is the later one; the key
    // still goes to f because f is the active window.
    ASSERT_TRUE(register_hot_key(b, 2, 0, VK_ESCAPE)); // later, but not active
    EXPECT_EQ(get_active_window(), f);
    inject_key(VK_ESCAPE, true);
    inject_key(VK_ESCAPE, false);
    run_pending();
    EXPECT_EQ(front.count(WM_HOTKEY), 1);
    EXPECT_EQ(back.count(WM_HOTKEY), 0);
    // Its window gone, the other registration answers.
    destroy_window(f);
    // With f destroyed, the same press reaches b's registration.
    inject_key(VK_ESCAPE, true);
    run_pending();
    EXPECT_EQ(back.count(WM_HOTKEY), 1);
    inject_key(VK_ESCAPE, false);
    run_pending();
    destroy_window(b);
}

TEST(DisplaySettings, AScreenSizeChangeResizesTheScreenAndTellsEveryTopLevelWindow)
{
    open_screen();
    // The starting size is kept so the test can restore it at the end for the tests that follow.
    Size before = screen_pixels();
    Recorder r;
    WindowHandle w = make_window(r, { 0, 52, 200, 200 });
    run_pending();
    r.seen.clear();
    ASSERT_TRUE(change_screen_size({ 320, 240 }));
    EXPECT_EQ(screen_pixels(), (Size { 320, 240 }));
    EXPECT_EQ(pelmo::screen_size(), (pelmo::ScreenSize { 320, 240 }));
    // A Pocket PC screen narrower than 480 has 26-pixel bars.
    EXPECT_EQ(screen_work_area(), (Rect { 0, 26, 320, 214 }));
    EXPECT_EQ(screen_surface().width(), 320);
    run_pending();
    // Dispatching the pending messages delivers exactly one WM_SETTINGCHANGE to the top-level
    // window, naming SPI_SETWORKAREA.
    ASSERT_EQ(r.count(WM_SETTINGCHANGE), 1);
    EXPECT_EQ(r.last(WM_SETTINGCHANGE)->wparam, uintptr_t(SPI_SETWORKAREA));
    // Rotating swaps the sides; a size the screen cannot take is refused.
    ASSERT_TRUE(rotate_screen());
    EXPECT_EQ(screen_pixels(), (Size { 240, 320 }));
    // The refused size leaves the screen at 240 x 320 and sends no news.
    EXPECT_FALSE(change_screen_size({ 10, 5000 }));
    // F9 rotates too.
    inject_key(VK_ROTATE, true);
    inject_key(VK_ROTATE, false);
    run_pending();
    EXPECT_EQ(screen_pixels(), (Size { 320, 240 }));
    // Three changes (resize, rotate, rotate key) give three notifications; the refused size adds
    // none, and the rotate key never reaches the window as WM_KEYDOWN.
    EXPECT_EQ(r.count(WM_SETTINGCHANGE), 3);
    EXPECT_EQ(r.count(WM_KEYDOWN), 0);
    ASSERT_TRUE(change_screen_size(before));
    run_pending();
    destroy_window(w);
}

TEST(InputPanel, ItsStateIsKeptAndAnnounced)
{
    Recorder r;
    WindowHandle w = make_window(r, { 0, 52, 200, 200 });
    run_pending();
    r.seen.clear();
    EXPECT_FALSE(input_panel_info().shown);
    show_input_panel(true);
    // The second call changes nothing, so only one WM_SETTINGCHANGE is expected.
    show_input_panel(true); // no change, no news
    run_pending();
    EXPECT_TRUE(input_panel_shown());
    EXPECT_TRUE(input_panel_info().shown);
    // Nothing is drawn over the work area here.
    EXPECT_EQ(input_panel_info().visible_desktop, screen_work_area());
    ASSERT_EQ(r.count(WM_SETTINGCHANGE), 1);
    EXPECT_EQ(r.last(WM_SETTINGCHANGE)->wparam, uintptr_t(SPI_SETSIPINFO));
    show_input_panel(false);
    run_pending();
    EXPECT_EQ(r.count(WM_SETTINGCHANGE), 2);
    destroy_window(w);
}

TEST(FullScreen, TheBarsGiveWayToAFullScreenWindow)
{
    Recorder r;
    r.color = rgb(0, 200, 100);
    WindowHandle w = make_window(r, { 0, 0, 480, 640 });
    set_ok_button(w, true);
    run_pending();
    // The tap point is 3 pixels in from the OK button's top-left corner.
    Point top = { 240, 10 }, ok = { ok_button_rect().left + 3, ok_button_rect().top + 3 };
    // 0x00C864 is rgb(0, 200, 100) without alpha. (240, 10) is inside the window but under the top
    // bar, so before full screen it must not show the window's colour.
    EXPECT_NE(screen_pixel(top.x, top.y), 0x00C864u);
    ASSERT_TRUE(set_full_screen(w, true));
    EXPECT_TRUE(active_window_is_full_screen());
    EXPECT_EQ(screen_pixel(top.x, top.y), 0x00C864u);
    // (240, 630) lies under the bottom bar, which also gives way.
    EXPECT_EQ(screen_pixel(240, 630), 0x00C864u);
    // A tap where the OK button was goes to the window.
    r.seen.clear();
    inject_pointer_down(ok);
    inject_pointer_up(ok);
    run_pending();
    // In full screen the OK button no longer takes the tap; the window gets it as WM_LBUTTONDOWN.
    EXPECT_EQ(r.count(WM_COMMAND), 0);
    EXPECT_EQ(r.count(WM_LBUTTONDOWN), 1);
    set_full_screen(w, false);
    inject_pointer_down(ok);
    inject_pointer_up(ok);
    run_pending();
    // seen was not cleared after the full-screen tap, so this single WM_COMMAND comes from the tap
    // made once the bars are back.
    EXPECT_EQ(r.count(WM_COMMAND), 1);
    EXPECT_NE(screen_pixel(top.x, top.y), 0x00C864u);
    destroy_window(w);
}

TEST(Icons, TheActiveWindowsClassIconShowsInTheTopBar)
{
    const Bitmap* icon = load_icon(IDI_PROGRAM, 32);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width(), 32);
    EXPECT_EQ(load_icon(IDI_PROGRAM, 32), icon); // made once
    // An unknown id and a size of 4 both give null instead of an icon.
    EXPECT_EQ(load_icon(999, 32), nullptr);
    EXPECT_EQ(load_icon(IDI_PROGRAM, 4), nullptr);
    // The tile's accent at its middle row, left of the note.
    EXPECT_EQ(icon->at(6, 16) & 0xFFFFFFu, 0xFF7A1Au);
    // The top byte of a pixel is its alpha.
    EXPECT_EQ(icon->at(0, 0) >> 24, 0u); // a rounded, transparent corner

    Recorder plain, branded;
    register_class({ u"WithIcon", 0, recording_proc, IDI_PROGRAM });
    WindowHandle without = make_window(plain, { 0, 52, 480, 588 });
    run_pending();
    EXPECT_EQ(get_class_icon(without), 0u);
    // Where the icon would be, the bar's own colour.
    int size = top_bar_rect().height() * 2 / 3;
    // The icon is two thirds of the bar's height; the sample point sits an eighth of the icon in
    // from a 6-pixel margin, at the bar's vertical middle.
    Point spot = { 6 + size / 8, top_bar_rect().height() / 2 };
    // Sampled while the icon-less window is active, as the reference for the bar's plain colour.
    Color bar = screen_pixel(spot.x, spot.y);
    WindowHandle with
        = make_window(branded, { 0, 52, 480, 588 }, WS_POPUP | WS_VISIBLE, nullptr, u"WithIcon");
    run_pending();
    EXPECT_EQ(get_class_icon(with), IDI_PROGRAM);
    EXPECT_NE(screen_pixel(spot.x, spot.y), bar);
    EXPECT_EQ(screen_pixel(spot.x, spot.y), 0xFF7A1Au);
    destroy_window(with);
    destroy_window(without);
}

TEST(Cursors, EveryShapeCanBeSetAndIsReportedBack)
{
    for (Cursor shape : { Cursor::IBeam, Cursor::Hand, Cursor::SizeNWSE, Cursor::SizeNESW, Cursor::SizeWE,
             Cursor::SizeNS, Cursor::SizeAll, Cursor::No, Cursor::Help, Cursor::AppStarting, Cursor::Wait }) {
        set_cursor(shape);
        // set_cursor returns the previous shape, so setting Arrow reports back the shape just set.
        EXPECT_EQ(set_cursor(Cursor::Arrow), shape);
    }
}
