#pragma once
// The platform's "space" character class, used wherever a skin or language
// text is split at white space: the ASCII blanks and controls 9 to 13, and
// the Unicode space separators, line and paragraph separators.

namespace pelmo {

constexpr bool is_space_class(char16_t c)
{
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680
        || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F
        || c == 0x3000;
}

}
