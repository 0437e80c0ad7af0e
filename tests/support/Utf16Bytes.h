#pragma once
// The bytes of a UTF-16LE text file, as the program's settings and language
// files are stored: the byte-order mark first unless asked otherwise.

#include <string>
#include <string_view>

namespace tonaro::testing {

inline std::string utf16le(std::u16string_view text, bool byte_order_mark = true)
{
    std::string bytes = byte_order_mark ? "\xFF\xFE" : "";
    for (char16_t c : text) {
        bytes.push_back(char(c & 0xFF));
        bytes.push_back(char(c >> 8));
    }
    return bytes;
}

}
