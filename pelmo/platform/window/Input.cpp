/*
 * Turns SDL events into the platform's window messages. handle_sdl_event routes mouse, finger,
 * wheel, key, text, quit and window events to handlers that share one pointer state, one finger
 * state and a table of held keys. Mouse buttons and fingers both pass through pointer_down,
 * pointer_move and pointer_up. These give presses to the top and bottom bars first; otherwise they
 * post pointer messages, in client coordinates, to the capturing window or the window under the
 * point. The inject functions build matching SDL events, scaling positions up by the zoom factor
 * that device_point divides out, and queue them with a thread wake-up. recognize_gesture polls the
 * shared pointer state to tell a tap-and-hold.
 */
#include "pelmo/platform/window/Input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "pelmo/platform/window/BottomBar.h"
#include "pelmo/platform/window/DisplaySettings.h"
#include "pelmo/platform/window/FullScreen.h"
#include "pelmo/platform/window/HotKeys.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/platform/window/WindowState.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Text.h"

namespace pelmo::platform {

namespace {

// A press that moves further than this is no tap-and-hold.
constexpr int hold_slop = 5;
// Hold time for the context-menu gesture; recognize_gesture measures it from the tick count stored
// at the press.
constexpr uint32_t hold_milliseconds = 500;

struct KeyPair {
    SDL_Keycode key;
    uint32_t virtual_key;
};

// Several SDL keys share one virtual key (both Shifts, both Enters, both menu keys); key_of's
// reverse lookup returns the first pair, so VK_SHIFT gives SDLK_LSHIFT.
constexpr KeyPair key_table[] = { { SDLK_BACKSPACE, VK_BACK }, { SDLK_TAB, VK_TAB },
    { SDLK_RETURN, VK_RETURN }, { SDLK_KP_ENTER, VK_RETURN }, { SDLK_LSHIFT, VK_SHIFT },
    { SDLK_RSHIFT, VK_SHIFT }, { SDLK_LCTRL, VK_CONTROL }, { SDLK_RCTRL, VK_CONTROL }, { SDLK_LALT, VK_MENU },
    { SDLK_RALT, VK_MENU }, { SDLK_ESCAPE, VK_ESCAPE }, { SDLK_SPACE, VK_SPACE }, { SDLK_PAGEUP, VK_PRIOR },
    { SDLK_PAGEDOWN, VK_NEXT }, { SDLK_END, VK_END }, { SDLK_HOME, VK_HOME }, { SDLK_LEFT, VK_LEFT },
    { SDLK_UP, VK_UP }, { SDLK_RIGHT, VK_RIGHT }, { SDLK_DOWN, VK_DOWN }, { SDLK_INSERT, VK_INSERT },
    { SDLK_DELETE, VK_DELETE }, { SDLK_APPLICATION, VK_APPS }, { SDLK_MENU, VK_APPS }, { SDLK_F1, VK_F1 },
    { SDLK_F2, VK_F1 + 1 }, { SDLK_F3, VK_F3 }, { SDLK_F4, VK_F4 }, { SDLK_F5, VK_F1 + 4 },
    { SDLK_F6, VK_F1 + 5 }, { SDLK_F7, VK_F1 + 6 }, { SDLK_F8, VK_F1 + 7 }, { SDLK_F9, VK_F1 + 8 },
    { SDLK_F10, VK_F1 + 9 }, { SDLK_F11, VK_F1 + 10 }, { SDLK_F12, VK_F12 } };

// Letters map by offset to upper-case codes and digits to '0'..'9', so SDLK_c gives 'C'; other
// keys come from the table, and 0 means unknown, which key() drops.
uint32_t virtual_key_of(SDL_Keycode key)
{
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + uint32_t(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + uint32_t(key - SDLK_0);
    for (const KeyPair& pair : key_table) {
        if (pair.key == key)
            return pair.virtual_key;
    }
    return 0;
}

// The inverse, for injection; a code with no pair gives SDLK_UNKNOWN, which virtual_key_of turns
// into 0, so that injected key is dropped.
SDL_Keycode key_of(uint32_t virtual_key)
{
    if (virtual_key >= 'A' && virtual_key <= 'Z')
        return SDLK_a + SDL_Keycode(virtual_key - 'A');
    if (virtual_key >= '0' && virtual_key <= '9')
        return SDLK_0 + SDL_Keycode(virtual_key - '0');
    for (const KeyPair& pair : key_table) {
        if (pair.virtual_key == virtual_key)
            return pair.key;
    }
    return SDLK_UNKNOWN;
}

// The one press in progress, shared by mouse and finger. It is replaced whole on every press;
// `moved` stays set once the pointer leaves the slop square, and `secondary` outlives the release
// until the next press.
struct PointerState {
    bool down { false };
    bool secondary { false };
    bool on_bar { false };
    bool moved { false };
    Point press {};
    uint32_t press_time { 0 };
};

PointerState g_pointer;
// Held state per virtual key, indexed by the code's low byte.
std::array<bool, 256> g_keys {};

// Queues the event after opening the screen, then wakes the user-interface thread (or the calling
// thread when none is set) so that a waiting message loop takes it in.
void push(SDL_Event& event)
{
    open_screen();
    SDL_PushEvent(&event);
    // Without a display the queue waits on its own; make it look.
    wake_thread(ui_thread() ? ui_thread() : current_thread_id());
}

// Desktop window pixels become device pixels by integer division: with zoom 2, window point (301,
// 41) becomes (150, 20). The inject functions multiply by the same factor, so their points come
// back unchanged.
Point device_point(int x, int y)
{
    int zoom = detail::screen_zoom_factor();
    return { x / zoom, y / zoom };
}

// Where pointer input goes: the capturing window, else the window under
// the pointer; none when that window (or a parent) is disabled.
WindowHandle pointer_target(Point screen_point)
{
    WindowHandle capture = get_capture();
    WindowHandle target = capture ? capture : window_from_point(screen_point);
    if (!target || !detail::really_enabled(target))
        return nullptr;
    return target;
}

// lparam packs the point relative to the target's client area.
void post_pointer(WindowHandle target, uint32_t message, uintptr_t keys, Point screen_point)
{
    Point client = screen_to_client(target, screen_point);
    post_message(target, message, keys, make_lparam(client.x, client.y));
}

// Returns true when a bar took the press; with a full-screen active window there are no bars. Any
// press on the top bar is taken, and a press on its OK button also sends IDOK to the active
// window; a bottom-bar press goes to the bar.
bool press_on_bars(Point p)
{
    if (active_window_is_full_screen())
        return false;
    WindowHandle active = get_active_window();
    if (top_bar_rect().contains(p)) {
        if (active && has_ok_button(active) && ok_button_rect().contains(p))
            post_message(active, WM_COMMAND, IDOK, 0);
        return true;
    }
    if (bottom_bar_rect().contains(p)) {
        detail::bottom_bar_press(bottom_bar_rect(), p);
        return true;
    }
    return false;
}

// A press of the pen: the left button, the right one (secondary), or a
// finger. `clicks` counts a double click.
void pointer_down(Point p, bool secondary, int clicks)
{
    // Each press starts a fresh state with its tick count, so earlier moves and right presses are
    // forgotten.
    g_pointer = PointerState { true, secondary, false, false, p, tick_count() };
    // While a window holds the capture the bars are skipped, so the capturing window sees presses
    // anywhere.
    if (!get_capture() && press_on_bars(p)) {
        g_pointer.on_bar = true;
        return;
    }
    WindowHandle target = pointer_target(p);
    if (!target)
        return;
    WindowHandle top = detail::top_level_of(target);
    // Pressing an inactive, enabled top-level window activates it before the press is posted; the
    // target is checked again after activation.
    if (top != get_active_window() && is_window_enabled(top))
        set_foreground_window(top);
    if (!is_window(target))
        return;
    // A stylus has one button: the right button is a press whose
    // tap-and-hold completes at once.
    bool double_click = clicks >= 2 && (detail::find(target)->class_style & CS_DBLCLKS);
    uint32_t message = double_click ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    // Both buttons post left-button messages; only the key flags mark a right press, and
    // recognize_gesture reports it.
    post_pointer(target, message, secondary ? MK_RBUTTON : MK_LBUTTON, p);
}

void pointer_up(Point p)
{
    // The release of a press that either bar took goes to the bottom bar's release handler, and no
    // window hears it.
    bool was_on_bar = g_pointer.on_bar;
    g_pointer.down = false;
    g_pointer.on_bar = false;
    if (was_on_bar) {
        detail::bottom_bar_release(p);
        return;
    }
    // WM_LBUTTONUP carries no key flags, since nothing is held after it.
    if (WindowHandle target = pointer_target(p))
        post_pointer(target, WM_LBUTTONUP, 0, p);
}

void pointer_move(Point p)
{
    // More than hold_slop pixels on either axis counts: from a press at (100, 100), (106, 100) is
    // a move but (105, 105) is not.
    if (g_pointer.down
        && (std::abs(p.x - g_pointer.press.x) > hold_slop || std::abs(p.y - g_pointer.press.y) > hold_slop))
        g_pointer.moved = true;
    // A stylus does not hover: moves count while pressed or captured.
    if ((!g_pointer.down || g_pointer.on_bar) && !get_capture())
        return;
    // The flags name the held button, or none for a captured move with nothing pressed.
    if (WindowHandle target = pointer_target(p))
        post_pointer(target, WM_MOUSEMOVE,
            g_pointer.down ? uintptr_t(g_pointer.secondary ? MK_RBUTTON : MK_LBUTTON) : uintptr_t(0), p);
}

void wheel(const SDL_MouseWheelEvent& e)
{
    // Where the pointer is: the wheel scrolls what is under it, not what
    // has the focus.
    const Point p = device_point(e.mouseX, e.mouseY);
    // Flipped scrolling is undone, so a positive count always means away from the user.
    const int notches = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
    // No wheel input while a bar press is held.
    if (notches == 0 || g_pointer.on_bar)
        return;
    if (WindowHandle target = pointer_target(p)) {
        const Point client = screen_to_client(target, p);
        // wparam is the raw notch count, sign-extended, so -2 reads back as -2 when cast to
        // intptr_t.
        post_message(target, WM_MOUSEWHEEL, uintptr_t(intptr_t(notches)), make_lparam(client.x, client.y));
    }
}

// The mouse's buttons. SDL also makes mouse events out of touches; the
// finger events themselves are taken instead, so one touch is one tap.
void mouse_button(const SDL_MouseButtonEvent& e, bool down)
{
    // Only the left and right buttons count; middle and extra buttons are ignored.
    if (e.which == SDL_TOUCH_MOUSEID || (e.button != SDL_BUTTON_LEFT && e.button != SDL_BUTTON_RIGHT))
        return;
    Point p = device_point(e.x, e.y);
    if (down)
        pointer_down(p, e.button == SDL_BUTTON_RIGHT, e.clicks);
    else
        pointer_up(p);
}

void mouse_motion(const SDL_MouseMotionEvent& e)
{
    // Touch-made motion is dropped like touch-made button events.
    if (e.which != SDL_TOUCH_MOUSEID)
        pointer_move(device_point(e.x, e.y));
}

// A finger is the pen: its press, moves and release, held still for the
// hold time a tap-and-hold. Only the first finger down counts until it
// lifts. Finger positions come as fractions of the window, which shows the
// whole screen.
struct FingerState {
    bool down { false };
    SDL_FingerID id { 0 };
};
FingerState g_finger;

Point finger_point(const SDL_TouchFingerEvent& e)
{
    // Fractions scale by the emulated screen's pixels with no zoom division: at width 240, x 0.5
    // gives 120, and x 1.0 would give 240, clamped to 239.
    const Size size = screen_pixels();
    const auto along = [](float fraction, int length) {
        return std::clamp(int(fraction * float(length)), 0, std::max(0, length - 1));
    };
    return { along(e.x, size.width), along(e.y, size.height) };
}

void finger(const SDL_TouchFingerEvent& e)
{
    if (e.type == SDL_FINGERDOWN) {
        // A second finger is ignored while the first is down.
        if (g_finger.down)
            return;
        // Finger presses are always primary single clicks, so a double tap is two plain presses.
        g_finger = { true, e.fingerId };
        pointer_down(finger_point(e), false, 1);
        return;
    }
    // Motion and lifts of any other finger are ignored.
    if (!g_finger.down || e.fingerId != g_finger.id)
        return;
    if (e.type == SDL_FINGERMOTION) {
        pointer_move(finger_point(e));
    } else {
        // The finger state ends before the pointer release, so the next finger down is accepted.
        g_finger.down = false;
        pointer_up(finger_point(e));
    }
}

WindowHandle key_target()
{
    // Key input goes to the focus, else to the active window; nothing goes to a disabled window.
    WindowHandle target = get_focus();
    if (!target)
        target = get_active_window();
    if (!target || !detail::really_enabled(target))
        return nullptr;
    return target;
}

void save_screenshot()
{
    // The name carries the local date and time to the second.
    char name[64];
    std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    std::strftime(name, sizeof name, "tonaro-%Y%m%d-%H%M%S.png", &local);
    save_screen_png(name);
}

void key(const SDL_KeyboardEvent& e, bool down)
{
    uint32_t vk = virtual_key_of(e.keysym.sym);
    if (vk == 0)
        return;
    // The screenshot and rotate keys act once per press, ignoring repeats and releases, and never
    // reach a window or the held-key table.
    if (vk == VK_F12) {
        if (down && !e.repeat)
            save_screenshot();
        return;
    }
    if (vk == VK_ROTATE) {
        if (down && !e.repeat)
            rotate_screen();
        return;
    }
    // Recorded before routing, so is_key_down also sees keys that a bar or a hot key takes.
    g_keys[vk & 0xFF] = down;
    // The soft keys belong to the active window's menu bar and hot keys
    // to their windows, unless a pop-up menu holds the input.
    if (!get_capture()) {
        // Soft keys skip auto-repeated presses; a release is still passed on, so the bar sees both
        // ends of the press.
        if ((vk == VK_F1 || vk == VK_F2) && !(down && e.repeat)
            && detail::bottom_bar_soft_key(vk == VK_F1 ? 0 : 1, down))
            return;
        // A bar that overrides the Back key takes it while its window is active.
        if (vk == VK_TBACK && detail::bottom_bar_back_key(down))
            return;
        detail::HotKeyRoute hot_key;
        // A routed hot key never reaches the focus window, even when it is swallowed and nothing
        // is posted.
        if (detail::route_hot_key(vk, down, hot_key)) {
            if (!hot_key.swallow)
                post_message(hot_key.window, WM_HOTKEY, uintptr_t(hot_key.id), hot_key.lparam);
            return;
        }
    }
    WindowHandle target = key_target();
    if (!target)
        return;
    // lparam: repeat count 1; bit 30 the previous state; bit 31 released.
    intptr_t lparam = 1 | (e.repeat || !down ? (1 << 30) : 0) | (down ? 0 : intptr_t(1u << 31));
    // For example, a first press gives 0x00000001, an auto-repeat 0x40000001 and a release
    // 0xC0000001.
    post_message(target, down ? WM_KEYDOWN : WM_KEYUP, vk, lparam);
}

void text(const SDL_TextInputEvent& e)
{
    WindowHandle target = key_target();
    if (!target)
        return;
    // Each UTF-16 unit is its own WM_CHAR with lparam 1, so a character outside the basic plane
    // arrives as two messages.
    for (char16_t c : from_utf8(e.text))
        post_message(target, WM_CHAR, c, 1);
}

void close_request()
{
    // The active window gets the close, else the first top-level window; with neither, the request
    // is dropped.
    WindowHandle target = get_active_window();
    if (!target) {
        auto windows = top_level_windows();
        if (!windows.empty())
            target = windows.front();
    }
    if (target)
        post_message(target, WM_CLOSE, 0, 0);
}

}

void detail::handle_sdl_event(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        mouse_button(event.button, true);
        break;
    case SDL_MOUSEBUTTONUP:
        mouse_button(event.button, false);
        break;
    case SDL_MOUSEMOTION:
        mouse_motion(event.motion);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
        finger(event.tfinger);
        break;
    case SDL_MOUSEWHEEL:
        wheel(event.wheel);
        break;
    case SDL_KEYDOWN:
        key(event.key, true);
        break;
    case SDL_KEYUP:
        key(event.key, false);
        break;
    case SDL_TEXTINPUT:
        text(event.text);
        break;
    case SDL_QUIT:
        close_request();
        break;
    case SDL_WINDOWEVENT:
        // Only a size change resizes the screen, but every window event calls screen_changed.
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            window_resized({ event.window.data1, event.window.data2 });
        screen_changed();
        break;
    default:
        break;
    }
}

void inject_close_request()
{
    SDL_Event event {};
    event.type = SDL_QUIT;
    push(event);
}

void inject_pointer_down(Point screen_point, PointerButton button, int clicks)
{
    int zoom = detail::screen_zoom_factor();
    SDL_Event event {};
    // `which` stays 0, not the touch id, so mouse_button takes it as a real mouse.
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.button = button == PointerButton::Primary ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
    event.button.state = SDL_PRESSED;
    event.button.clicks = Uint8(clicks);
    event.button.x = screen_point.x * zoom;
    event.button.y = screen_point.y * zoom;
    push(event);
}

void inject_pointer_up(Point screen_point, PointerButton button)
{
    int zoom = detail::screen_zoom_factor();
    SDL_Event event {};
    event.type = SDL_MOUSEBUTTONUP;
    event.button.button = button == PointerButton::Primary ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
    event.button.state = SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = screen_point.x * zoom;
    event.button.y = screen_point.y * zoom;
    push(event);
}

void inject_pointer_move(Point screen_point)
{
    int zoom = detail::screen_zoom_factor();
    SDL_Event event {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = screen_point.x * zoom;
    event.motion.y = screen_point.y * zoom;
    push(event);
}

void inject_wheel(Point screen_point, int notches)
{
    int zoom = detail::screen_zoom_factor();
    SDL_Event event {};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = notches;
    event.wheel.preciseY = float(notches);
    // Normal direction, so wheel() keeps the sign.
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    event.wheel.mouseX = screen_point.x * zoom;
    event.wheel.mouseY = screen_point.y * zoom;
    push(event);
}

void inject_finger(FingerAction action, Point screen_point, int64_t finger)
{
    const Size size = screen_pixels();
    SDL_Event event {};
    event.type = action == FingerAction::Down ? SDL_FINGERDOWN
        : action == FingerAction::Move        ? SDL_FINGERMOTION
                                              : SDL_FINGERUP;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = finger;
    // The middle of the pixel, as a fraction of the screen.
    event.tfinger.x = (float(screen_point.x) + 0.5f) / float(std::max(1, size.width));
    // The pixel centre makes finger_point's truncation land on the same pixel: x 10 on a 240-wide
    // screen is 10.5/240, which scales back to 10.5 and truncates to 10. A zero-size screen
    // divides by 1 instead of 0.
    event.tfinger.y = (float(screen_point.y) + 0.5f) / float(std::max(1, size.height));
    event.tfinger.pressure = action == FingerAction::Up ? 0.0f : 1.0f;
    push(event);
    // A real touch also brings the mouse event SDL makes of it.
    const int zoom = detail::screen_zoom_factor();
    // Tagged with the touch mouse id, so mouse_button and mouse_motion drop it and only the finger
    // event acts.
    SDL_Event mouse {};
    if (action == FingerAction::Move) {
        mouse.type = SDL_MOUSEMOTION;
        mouse.motion.which = SDL_TOUCH_MOUSEID;
        mouse.motion.x = screen_point.x * zoom;
        mouse.motion.y = screen_point.y * zoom;
    } else {
        mouse.type = action == FingerAction::Down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        mouse.button.which = SDL_TOUCH_MOUSEID;
        mouse.button.button = SDL_BUTTON_LEFT;
        mouse.button.clicks = 1;
        mouse.button.x = screen_point.x * zoom;
        mouse.button.y = screen_point.y * zoom;
    }
    push(mouse);
}

void inject_key(uint32_t virtual_key, bool down)
{
    SDL_Event event {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Only the key code is set; repeat stays 0, so the key counts as a first press.
    event.key.keysym.sym = key_of(virtual_key);
    push(event);
}

void inject_text(std::u16string_view text)
{
    // An SDL text event holds at most 31 bytes; send whole characters.
    std::string utf8 = to_utf8(text);
    size_t at = 0;
    while (at < utf8.size()) {
        // A chunk never ends before a continuation byte: if a three-byte character starts at
        // offset 30, byte 31 is a continuation, so length drops from 31 to 30 and the character
        // opens the next event.
        size_t length = std::min<size_t>(utf8.size() - at, SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        while (at + length < utf8.size() && (uint8_t(utf8[at + length]) & 0xC0) == 0x80)
            --length;
        SDL_Event event {};
        event.type = SDL_TEXTINPUT;
        std::memcpy(event.text.text, utf8.data() + at, length);
        // The copied bytes are not terminated, so the terminator is written here, within the
        // 32-byte field.
        event.text.text[length] = 0;
        push(event);
        at += length;
    }
}

// Masks the code as key() does when storing it, so codes that share a low byte share a slot.
bool is_key_down(uint32_t virtual_key) { return g_keys[virtual_key & 0xFF]; }

// Both parameters are unused; the answer rests only on the shared pointer state.
uint32_t recognize_gesture(WindowHandle window, Point client_point)
{
    (void)window;
    (void)client_point;
    for (;;) {
        // Take in whatever input is waiting (nothing is removed).
        Message ignored;
        peek_message(ignored, MessageFilter { reinterpret_cast<WindowHandle>(1), WM_NULL, WM_NULL }, false);
        // A press taken by a bar never starts a gesture.
        if (g_pointer.on_bar)
            return 0;
        // A right-button press is the whole gesture, even when the button
        // came up before the press was handled.
        if (g_pointer.secondary)
            return GN_CONTEXTMENU;
        // Released, or moved past the slop, before the hold time: a tap, not a gesture.
        if (!g_pointer.down || g_pointer.moved)
            return 0;
        // Unsigned subtraction cast to signed survives tick wrap-around: pressed at 1000 and now
        // at 1300 leaves 200 ms.
        int32_t remaining = int32_t(g_pointer.press_time + hold_milliseconds - tick_count());
        if (remaining <= 0)
            return GN_CONTEXTMENU;
        // Sleeps until input arrives or the hold time runs out, then loops to read the state
        // again.
        wait_message(remaining);
    }
}

}
