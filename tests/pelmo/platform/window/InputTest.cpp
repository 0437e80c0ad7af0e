/*
 * Tests how injected pointer, finger, key and text events reach windows that record their
 * messages. They check routing by position, capture and enabled state, and conversion to client
 * coordinates. They also cover the double-click class style, tap-and-hold, the top bar's OK button
 * and soft keys, and the F12 screenshot. Each test builds its windows, calls run_pending before
 * asserting and destroys them at the end.
 */
#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/skin/PngDecoder.h"

#include <filesystem>
#include <fstream>

using namespace window_test;

namespace {

struct PointerCase {
    const char* name;
    bool capture_back; // the back window holds the capture
    bool disable_front; // the front window is disabled
    // Whether that window should get exactly one WM_LBUTTONDOWN from the tap.
    bool expect_front;
    bool expect_back;
};

}

TEST(Input, PointerPressesGoToTheWindowUnderThePointerOrTheCapture)
{
    const PointerCase cases[] = {
        { "window under the pointer", false, false, true, false },
        { "capture wins", true, false, false, true },
        { "disabled window gets nothing", false, true, false, false },
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder back, front;
        // The press at 150,120 lies inside both windows; the first case shows the window made
        // later is the one hit.
        WindowHandle b = make_window(back, { 0, 52, 480, 588 });
        WindowHandle f = make_window(front, { 100, 100, 300, 300 });
        run_pending();
        if (c.capture_back)
            set_capture(b);
        if (c.disable_front)
            enable_window(f, false);
        // Drops messages from creation, capture and disabling, so only the tap's messages are
        // counted.
        back.seen.clear();
        front.seen.clear();
        inject_pointer_down({ 150, 120 });
        inject_pointer_up({ 150, 120 });
        run_pending();
        EXPECT_EQ(front.count(WM_LBUTTONDOWN), c.expect_front ? 1 : 0);
        EXPECT_EQ(back.count(WM_LBUTTONDOWN), c.expect_back ? 1 : 0);
        if (c.expect_front) {
            // Client coordinates of the front window.
            Point p = point_from_lparam(front.last(WM_LBUTTONDOWN)->lparam);
            // Client coordinates of the front window: (150 − 100, 120 − 100) = (50, 20).
            EXPECT_EQ(p, (Point { 50, 20 }));
            EXPECT_EQ(front.count(WM_LBUTTONUP), 1);
        }
        if (c.expect_back) {
            Point p = point_from_lparam(back.last(WM_LBUTTONDOWN)->lparam);
            // Client coordinates of the back window, whose top is at 52: (150 − 0, 120 − 52) =
            // (150, 68).
            EXPECT_EQ(p, (Point { 150, 68 }));
        }
        // Released so the next case starts with no capture.
        release_capture();
        destroy_window(f);
        destroy_window(b);
    }
}

TEST(Input, MovesWhilePressedReachTheCapturingWindowOutsideIt)
{
    Recorder r;
    WindowHandle w = make_window(r, { 100, 100, 200, 200 });
    run_pending();
    inject_pointer_down({ 150, 150 });
    run_pending();
    // Capture is taken after the press has been handled, and the move and release outside still
    // reach w.
    set_capture(w);
    inject_pointer_move({ 20, 400 });
    inject_pointer_up({ 20, 400 });
    run_pending();
    ASSERT_NE(r.last(WM_MOUSEMOVE), nullptr);
    // (20 − 100, 400 − 100) = (−80, 300): client coordinates may be negative or beyond the window.
    EXPECT_EQ(point_from_lparam(r.last(WM_MOUSEMOVE)->lparam), (Point { -80, 300 }));
    EXPECT_EQ(r.count(WM_LBUTTONUP), 1);
    destroy_window(w);
}

TEST(Input, DoubleClicksNeedTheClassStyle)
{
    Recorder with, without;
    WindowHandle a = make_window(with, { 0, 52, 200, 200 });
    WindowHandle b
        = make_window(without, { 240, 52, 440, 200 }, WS_POPUP | WS_VISIBLE, nullptr, u"TestNoDouble");
    // Both presses have a click count of 2. Window a uses make_window's default class and gets
    // WM_LBUTTONDBLCLK; b, of class TestNoDouble, gets a plain WM_LBUTTONDOWN.
    inject_pointer_down({ 50, 60 }, PointerButton::Primary, 2);
    inject_pointer_up({ 50, 60 });
    inject_pointer_down({ 300, 60 }, PointerButton::Primary, 2);
    inject_pointer_up({ 300, 60 });
    run_pending();
    EXPECT_EQ(with.count(WM_LBUTTONDBLCLK), 1);
    EXPECT_EQ(without.count(WM_LBUTTONDBLCLK), 0);
    EXPECT_EQ(without.count(WM_LBUTTONDOWN), 1);
    destroy_window(a);
    destroy_window(b);
}

TEST(Input, KeysArriveWithVirtualKeyCodesAndTextAsCharacters)
{
    Recorder r;
    WindowHandle w = make_window(r, { 0, 52, 480, 588 });
    run_pending();
    struct KeyCase {
        uint32_t vk;
    } keys[] = { { VK_LEFT }, { VK_TTALK }, { VK_TEND }, { 'A' }, { '7' }, { VK_RETURN } };
    for (const KeyCase& k : keys) {
        inject_key(k.vk, true);
        inject_key(k.vk, false);
    }
    inject_text(u"h\u00e9");
    run_pending();
    std::vector<uintptr_t> down, chars;
    for (const Message& m : r.seen) {
        if (m.id == WM_KEYDOWN)
            down.push_back(m.wparam);
        if (m.id == WM_CHAR)
            chars.push_back(m.wparam);
    }
    // The expected codes follow the injection order of the six keys, one key-up each.
    EXPECT_EQ(down, (std::vector<uintptr_t> { 0x25, 0x72, 0x73, 'A', '7', 0x0D }));
    EXPECT_EQ(r.count(WM_KEYUP), 6);
    // Enter types a carriage return (translated); text arrives as characters.
    EXPECT_EQ(chars, (std::vector<uintptr_t> { 13, u'h', 0xE9 }));
    destroy_window(w);
}

TEST(Input, ShiftIsHeldBetweenItsPressAndRelease)
{
    Recorder r;
    WindowHandle w = make_window(r, { 0, 52, 480, 588 });
    inject_key(VK_SHIFT, true);
    run_pending();
    // Read after run_pending, since the key state changes only when the injected event is handled.
    EXPECT_TRUE(is_key_down(VK_SHIFT));
    inject_key(VK_SHIFT, false);
    run_pending();
    EXPECT_FALSE(is_key_down(VK_SHIFT));
    destroy_window(w);
}

namespace {

// A value recognize_gesture is never expected to return, so a case in which the proc never ran
// fails as well.
uint32_t g_gesture = 12345;

intptr_t gesture_proc(WindowHandle window, uint32_t id, uintptr_t wparam, intptr_t lparam)
{
    if (id == WM_LBUTTONDOWN)
        g_gesture = recognize_gesture(window, point_from_lparam(lparam));
    return default_window_proc(window, id, wparam, lparam);
}

}

TEST(Input, TapAndHoldIsRecognisedAfterHalfASecond)
{
    register_class({ u"Gesture", 0, gesture_proc });
    WindowHandle w = create_window(u"Gesture", u"g", WS_POPUP | WS_VISIBLE, 0, 52, 480, 536, nullptr);

    struct GestureCase {
        const char* name;
        PointerButton button;
        bool release;
        bool move;
        uint32_t expected;
        uint32_t min_ms;
    } cases[] = {
        { "held", PointerButton::Primary, false, false, GN_CONTEXTMENU, 490 },
        { "tapped", PointerButton::Primary, true, false, 0, 0 },
        { "moved away", PointerButton::Primary, false, true, 0, 0 },
        { "right button", PointerButton::Secondary, false, false, GN_CONTEXTMENU, 0 },
    };
    for (const GestureCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_gesture = 12345;
        // run_pending returns only after the proc's recognize_gesture call, so elapsed covers the
        // wait. A held press must wait about half a second, and the secondary button is asked for
        // no wait.
        uint32_t start = tick_count();
        inject_pointer_down({ 100, 100 }, c.button);
        // Releasing before run_pending, or moving 40 pixels away, must make recognition give 0.
        if (c.release)
            inject_pointer_up({ 100, 100 }, c.button);
        if (c.move)
            inject_pointer_move({ 140, 100 });
        run_pending();
        uint32_t elapsed = tick_count() - start;
        EXPECT_EQ(g_gesture, c.expected);
        EXPECT_GE(elapsed, c.min_ms);
        EXPECT_LT(elapsed, 2000u);
        // Releases the held button so the next case starts with it up.
        if (!c.release)
            inject_pointer_up({ 140, 100 }, c.button);
        run_pending();
    }
    destroy_window(w);
}

TEST(Input, TheTopBarOkButtonAndSoftKeysSendCommands)
{
    Recorder r;
    WindowHandle w = make_window(r, { 0, 52, 480, 588 });
    set_ok_button(w, true);
    set_menu_bar(w, { { u"Save", 4000, true }, { u"Menu", 4001, true } });
    run_pending();
    // The OK button and the second of two soft keys (Menu, 4001) are tapped. They must send IDOK
    // and then 4001 in tap order, and Save is never tapped.
    Rect ok = ok_button_rect();
    Point ok_center { (ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2 };
    inject_pointer_down(ok_center);
    inject_pointer_up(ok_center);
    Rect right = soft_key_rect(1, 2);
    Point key_center { (right.left + right.right) / 2, (right.top + right.bottom) / 2 };
    inject_pointer_down(key_center);
    inject_pointer_up(key_center);
    run_pending();
    std::vector<uintptr_t> commands;
    for (const Message& m : r.seen) {
        if (m.id == WM_COMMAND)
            commands.push_back(m.wparam);
    }
    EXPECT_EQ(commands, (std::vector<uintptr_t> { IDOK, 4001 }));
    EXPECT_EQ(r.count(WM_LBUTTONDOWN), 0) << "bar presses are not window presses";
    destroy_window(w);
}

TEST(Input, F12SavesTheScreenAsAPngInTheCurrentFolder)
{
    namespace fs = std::filesystem;
    const char* work = std::getenv("TONARO_TEST_WORK");
    // The folder is emptied and made the process's current folder, where it stays after this test,
    // so exactly one png can appear.
    fs::path folder = (work ? fs::path(work) : fs::temp_directory_path() / "tonaro-test-work") / "screenshot";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::current_path(folder);
    Recorder r;
    // The window is filled with this colour, which the pixel at 240,300 must match.
    r.color = rgb(10, 200, 30);
    WindowHandle w = make_window(r, { 0, 52, 480, 588 });
    run_pending();
    inject_key(VK_F12, true);
    inject_key(VK_F12, false);
    run_pending();
    EXPECT_EQ(r.count(WM_KEYDOWN), 0) << "F12 belongs to the screen";

    std::vector<fs::path> pngs;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".png")
            pngs.push_back(entry.path());
    }
    ASSERT_EQ(pngs.size(), 1u);
    std::ifstream in(pngs[0], std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Read back with the program's own PNG decoder.
    auto image = pelmo::decode_png(bytes.data(), bytes.size());
    ASSERT_TRUE(image.has_value());
    const Bitmap& screen = screen_surface();
    ASSERT_EQ(int(image->width), screen.width());
    ASSERT_EQ(int(image->height), screen.height());
    auto png_rgb = [&](int x, int y) {
        // Pixels are four bytes each, row after row: (y × width + x) × 4, read as R, G and B.
        const uint8_t* p = &image->pixels[(size_t(y) * image->width + size_t(x)) * 4];
        return rgb(p[0], p[1], p[2]);
    };
    // A corner, a middle point and the far corner must match the live screen surface.
    for (Point p : { Point { 5, 5 }, Point { 240, 300 }, Point { 479, 639 } })
        EXPECT_TRUE(same_rgb(png_rgb(p.x, p.y), screen.at(p.x, p.y))) << p.x << "," << p.y;
    EXPECT_TRUE(same_rgb(png_rgb(240, 300), rgb(10, 200, 30)));
    destroy_window(w);
}

// A finger is the pen: down, moves and up reach the window under it (or
// the capture) as pointer messages; the mouse events SDL makes of the
// same touch (injected with it) are left out, and a second finger does nothing while the
// first is down.
TEST(Input, AFingerIsThePenAndOneTouchIsOneTap)
{
    Recorder r;
    WindowHandle w = make_window(r, { 100, 100, 300, 300 });
    run_pending();
    inject_finger(FingerAction::Down, { 150, 120 });
    // The second finger, id 1, is pressed while the first is still down.
    inject_finger(FingerAction::Down, { 250, 250 }, 1); // a second finger
    run_pending();
    // Capture comes after the first finger's down has been handled, so the move and lift outside w
    // still reach it as (−80, 300).
    set_capture(w);
    inject_finger(FingerAction::Move, { 20, 400 });
    inject_finger(FingerAction::Up, { 20, 400 });
    run_pending();
    // A single press shows that neither the second finger nor the mouse events that come with the
    // touch added one.
    EXPECT_EQ(r.count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(point_from_lparam(r.last(WM_LBUTTONDOWN)->lparam), (Point { 50, 20 }));
    ASSERT_NE(r.last(WM_MOUSEMOVE), nullptr);
    EXPECT_EQ(point_from_lparam(r.last(WM_MOUSEMOVE)->lparam), (Point { -80, 300 }));
    EXPECT_EQ(r.count(WM_LBUTTONUP), 1);
    release_capture();
    destroy_window(w);
}
