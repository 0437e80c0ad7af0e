#pragma once
// Input of the emulated device: pointer presses, moves and double clicks
// become pointer messages of the window under the pointer (or of the window
// that has captured it; disabled windows get none); keys become
// WM_KEYDOWN/WM_KEYUP with the platform's virtual-key codes (F3 and F4 are
// the phone's call keys; a hot key goes as WM_HOTKEY to the window that
// registered it, HotKeys.h); typed text becomes WM_CHAR. F9 rotates the
// emulated screen, F12 saves a screenshot. The right button is a
// stylus press whose tap-and-hold gesture completes at once. A finger on a
// touch screen is the pen too (SDL's mouse events made from touches are
// left out, so one touch is one tap).
//
// The injection functions put the same SDL events in the queue that the
// desktop would, so tests drive exactly the path a person does. Positions
// are screen pixels of the emulated device.

#include <cstdint>
#include <string_view>

#include "pelmo/platform/draw/Geometry.h"
#include "pelmo/platform/window/Messages.h"

namespace pelmo::platform {

// Virtual keys of the platform.
enum : uint32_t {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_APPS = 0x5D,
    VK_F1 = 0x70, // the left soft key
    VK_F2 = 0x71, // the right soft key
    VK_F3 = 0x72,
    VK_F4 = 0x73,
    VK_F9 = 0x78,
    VK_F12 = 0x7B,
    // The phone's call keys.
    VK_TTALK = VK_F3,
    VK_TEND = VK_F4,
    // The smartphone's Back key.
    VK_TBACK = VK_ESCAPE,
    // The desktop's key that rotates the emulated screen; the screenshot key.
    VK_ROTATE = VK_F9,
    VK_SCREENSHOT = VK_F12,
};

enum class PointerButton { Primary, Secondary };

void inject_pointer_down(Point screen_point, PointerButton button = PointerButton::Primary, int clicks = 1);
void inject_pointer_up(Point screen_point, PointerButton button = PointerButton::Primary);
void inject_pointer_move(Point screen_point);
// The mouse wheel turned with the pointer at the point: `notches` away from
// the user (negative: towards). It goes to the window under the pointer.
void inject_wheel(Point screen_point, int notches);
// A finger on the touch screen, with the mouse event SDL makes of a real
// touch: the same path as the pen (one finger at a time; a second finger
// down while the first is down is ignored).
enum class FingerAction { Down, Move, Up };
void inject_finger(FingerAction action, Point screen_point, int64_t finger = 0);
// A virtual key ('A'..'Z', '0'..'9' and the VK_ values above).
void inject_key(uint32_t virtual_key, bool down);
void inject_text(std::u16string_view text);
// The desktop asks the program to close (its window's close box).
void inject_close_request();

// Whether a key is held down now (as the injected and desktop events tell).
bool is_key_down(uint32_t virtual_key);

// The tap-and-hold recognition, called while handling a primary press at a
// client point of `window`: waits (running no messages) until the press is
// held 0.5 s without moving away, the pointer is lifted or it moves. Returns
// GN_CONTEXTMENU for the gesture (at once for a press of the right button),
// 0 otherwise.
enum : uint32_t { GN_CONTEXTMENU = 1000 };
uint32_t recognize_gesture(WindowHandle window, Point client_point);

}
