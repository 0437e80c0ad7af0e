/*
 * Translates between the framework's key codes, their display names and the platform's virtual
 * keys. Digits and letters are computed from their character codes, and the other keys go through
 * one small table that is searched in either direction.
 */
#include "pelmo/ui/KeyCodes.h"

#include <array>

namespace pelmo {

namespace {

// Indexed by the key code, so the order must follow the enum.
constexpr std::array<std::u16string_view, key_count> names { u"None", u"Shift", u"Ctrl", u"Alt", u"Left",
    u"Right", u"Up", u"Down", u"Esc", u"Enter", u"Space", u"Backspace", u"Del", u"Insert", u"Home", u"End",
    u"PageDown", u"PageUp", u"Tab", u"ContextMenu", u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I",
    u"J", u"K", u"L", u"M", u"N", u"O", u"P", u"Q", u"R", u"S", u"T", u"U", u"V", u"W", u"X", u"Y", u"Z",
    u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"*", u"#", u"CALL_MAKE", u"CALL_END",
    u"SLIDE", u"SOFT_LEFT", u"SOFT_RIGHT", u"VOLUME_UP", u"VOLUME_DOWN" };

struct Mapping {
    uint32_t virtual_key;
    Key key;
};

// The platform's virtual keys (besides digits and letters).
constexpr Mapping mappings[] = { { 0x08, Key::Backspace }, { 0x09, Key::Tab }, { 0x0D, Key::Enter },
    { 0x10, Key::Shift }, { 0x11, Key::Ctrl }, { 0x12, Key::Alt }, { 0x1B, Key::Esc }, { 0x20, Key::Space },
    { 0x21, Key::PageUp }, { 0x22, Key::PageDown }, { 0x23, Key::End }, { 0x24, Key::Home },
    { 0x25, Key::Left }, { 0x26, Key::Up }, { 0x27, Key::Right }, { 0x28, Key::Down }, { 0x2D, Key::Insert },
    { 0x2E, Key::Del }, { 0x5D, Key::ContextMenu },
    // F3 and F4 are the phone's call keys.
    { 0x72, Key::CallMake }, { 0x73, Key::CallEnd } };

}

std::u16string_view key_name(Key key)
{
    int code = int(key);
    // A code outside 0..key_count-1 gives an empty view rather than reading past the array.
    return code >= 0 && code < key_count ? names[size_t(code)] : std::u16string_view();
}

Key key_from_virtual_key(uint32_t virtual_key)
{
    // Virtual keys for digits and letters equal their characters: 'C' gives letter_key('C'), which
    // is 20 + 2, key code 22.
    if (virtual_key >= '0' && virtual_key <= '9')
        return digit_key(char(virtual_key));
    if (virtual_key >= 'A' && virtual_key <= 'Z')
        return letter_key(char(virtual_key));
    // Each virtual key and each key appears once in the table, so the first match is the only one.
    for (const Mapping& m : mappings) {
        if (m.virtual_key == virtual_key)
            return m.key;
    }
    return Key::None;
}

uint32_t virtual_key_from_key(Key key)
{
    int code = int(key);
    // Key::Digit9, code 55, gives '0' + 9, the virtual key '9'.
    if (code >= int(Key::Digit0) && code <= int(Key::Digit9))
        return uint32_t('0' + code - int(Key::Digit0));
    if (code >= int(Key::A) && code <= int(Key::Z))
        return uint32_t('A' + code - int(Key::A));
    for (const Mapping& m : mappings) {
        if (m.key == key)
            return m.virtual_key;
    }
    return 0;
}

}
