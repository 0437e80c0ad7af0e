#pragma once
// Wide text is UTF-16 (std::u16string). Narrow text crosses two borders:
// the OS and libraries speak UTF-8; file formats speak the "ANSI code page",
// which here is UTF-8 where the bytes are valid UTF-8 and Windows-1252
// otherwise.

#include <string>
#include <string_view>

namespace pelmo {

// ANSI code page <-> wide text.
std::u16string to_wide(std::string_view bytes);
std::string to_narrow(std::u16string_view text);

// Strict UTF-8 <-> UTF-16 for OS and library boundaries; invalid sequences
// become U+FFFD.
std::u16string from_utf8(std::string_view utf8);
std::string to_utf8(std::u16string_view text);
bool is_valid_utf8(std::string_view bytes);
// False when the text holds a surrogate code unit without its partner.
bool is_valid_utf16(std::u16string_view text);

// Case folding in place (Latin letters, Latin-1 and the common accented
// ranges are folded; other characters stay).
void to_lower(std::u16string& text);
void to_upper(std::u16string& text);
char16_t fold_lower(char16_t c);
bool equals_ignoring_case(std::u16string_view a, std::u16string_view b);

}
