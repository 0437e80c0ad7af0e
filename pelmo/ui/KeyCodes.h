#pragma once
// The framework's key codes: small numbers for the keys a handheld has,
// independent of the platform's virtual keys. Their names are what the
// debug log shows ("FormMain::on_keydown Left").
//
// Keys reach a form by one of two paths. On a smartphone the form window
// maps every key-down and key-up message itself. On a Pocket PC the modal
// loop pairs a key-down with the character it typed and sends both as one
// private message, so a printable key is first offered as text and reaches
// on_keydown only when no control takes the text; key-ups are mapped as on
// a smartphone.

#include <cstdint>
#include <string_view>

namespace pelmo {

enum class Key : int {
    None = 0,
    Shift = 1,
    Ctrl = 2,
    Alt = 3,
    Left = 4,
    Right = 5,
    Up = 6,
    Down = 7,
    Esc = 8,
    Enter = 9,
    Space = 10,
    Backspace = 11,
    Del = 12,
    Insert = 13,
    Home = 14,
    End = 15,
    PageDown = 16,
    PageUp = 17,
    Tab = 18,
    ContextMenu = 19,
    A = 20, // "A" to "Z": 20 to 45
    Z = 45,
    Digit0 = 46, // "0" to "9": 46 to 55
    Digit9 = 55,
    Star = 56,
    Hash = 57,
    CallMake = 58,
    CallEnd = 59,
    Slide = 60,
    SoftLeft = 61,
    SoftRight = 62,
    VolumeUp = 63,
    VolumeDown = 64,
};

inline constexpr int key_count = 65;

// The letter key for 'A'..'Z' and the digit key for '0'..'9'.
constexpr Key letter_key(char letter) { return Key(int(Key::A) + (letter - 'A')); }
constexpr Key digit_key(char digit) { return Key(int(Key::Digit0) + (digit - '0')); }

// "None", "Shift", ... "VOLUME_DOWN"; empty for a code outside 0..64.
std::u16string_view key_name(Key key);

// The platform's virtual key to a key code; Key::None for keys the
// framework does not know.
Key key_from_virtual_key(uint32_t virtual_key);
// The virtual key that maps to a code; 0 for codes no virtual key gives
// (Star, Hash, Slide, the soft keys and the volume keys).
uint32_t virtual_key_from_key(Key key);

}
