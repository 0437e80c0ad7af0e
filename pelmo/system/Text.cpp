/*
 * Converts between UTF-8, UTF-16 and Windows-1252 bytes, and folds case for fixed ranges of Latin,
 * Greek and Cyrillic letters. decode_utf8 is the one decoder behind both validation and from_utf8.
 * to_wide decodes UTF-8 only when the whole input is valid, and otherwise maps each byte through
 * the code page. Invalid sequences and lone surrogates become U+FFFD when converted. Case folding
 * works one UTF-16 unit at a time, so letters outside the handled ranges stay as they are.
 */
#include "pelmo/system/Text.h"

#include <cstdint>

namespace pelmo {

namespace {

// Windows-1252 bytes 0x80..0x9F; the rest of the code page is Latin-1.
// Undefined positions map to themselves, as the platform's conversion does.
constexpr char16_t cp1252_high[32] = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
    0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

void append_code_point(std::u16string& out, uint32_t cp)
{
    // Code points above U+FFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving
    // 0xD800+0x3D = 0xD83D and 0xDC00+0x200 = 0xDE00.
    if (cp >= 0x10000) {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

// Decodes one UTF-8 sequence at bytes[i]; returns its length, 0 when invalid.
size_t decode_utf8(std::string_view bytes, size_t i, uint32_t& cp)
{
    auto byte = [&](size_t k) { return static_cast<uint8_t>(bytes[k]); };
    uint8_t lead = byte(i);
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    size_t length;
    uint32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        // A continuation byte (80..BF) or F8..FF cannot start a sequence.
        return 0;
    }
    // A sequence cut off by the end of the input is invalid.
    if (i + length > bytes.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // The minimum refuses overlong forms: C0 80 decodes to 0, below 0x80, so it returns 0.
    // Surrogate values and values past U+10FFFF are refused too.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

}

// Empty input is valid.
bool is_valid_utf8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        uint32_t cp;
        size_t length = decode_utf8(bytes, i, cp);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

bool is_valid_utf16(std::u16string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A high surrogate followed by a low one is a pair, and both units are passed over. Any
        // other surrogate unit, including a high one at the very end, makes the text invalid.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF)
            ++i;
        else if (unit >= 0xD800 && unit <= 0xDFFF)
            return false;
    }
    return true;
}

std::u16string from_utf8(std::string_view utf8)
{
    std::u16string out;
    // Each decoded sequence or invalid byte gives at most as many UTF-16 units as it had bytes, so
    // this reserve always suffices.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp;
        size_t length = decode_utf8(utf8, i, cp);
        // An invalid sequence costs one byte and one U+FFFD, and decoding resumes at the next
        // byte: the cut pair E2 82 gives two replacement characters.
        if (length == 0) {
            out.push_back(u'\xFFFD');
            ++i;
            continue;
        }
        append_code_point(out, cp);
        i += length;
    }
    return out;
}

std::string to_utf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // A lone surrogate is written as U+FFFD, the three bytes EF BF BD.
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string to_wide(std::string_view bytes)
{
    // Input is never decoded part by part: one invalid sequence sends the whole input down the
    // byte-per-unit path.
    if (is_valid_utf8(bytes))
        return from_utf8(bytes);
    std::u16string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        auto b = static_cast<uint8_t>(c);
        // 0x41 stays 'A' and 0xA9 stays U+00A9, as in Latin-1; only 0x80..0x9F come from the
        // table.
        out.push_back(b >= 0x80 && b < 0xA0 ? cp1252_high[b - 0x80] : static_cast<char16_t>(b));
    }
    return out;
}

std::string to_narrow(std::u16string_view text) { return to_utf8(text); }

char16_t fold_lower(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c + 32;
    // Below 0xC0 only the ASCII letters change.
    if (c < 0xC0)
        return c;
    // Latin-1 capitals (but not the multiplication sign).
    if (c <= 0xDE && c != 0xD7)
        return c + 32;
    // Latin Extended-A pairs: even capital, odd small (with the 0x139..0x148
    // and 0x179..0x17E runs shifted by one).
    if (c >= 0x100 && c <= 0x137 && c % 2 == 0)
        return c + 1;
    // In these runs the capitals are odd: 0x139 becomes 0x13A, and even values are already small.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return c % 2 == 1 ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177 && c % 2 == 0)
        return c + 1;
    // Capital Y with diaeresis sits outside Latin-1, yet its small form is 0xFF.
    if (c == 0x178)
        return 0xFF;
    // Greek and Cyrillic capitals.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 32;
    // 0x410..0x42F map to 0x430..0x44F.
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    // 0x400..0x40F map to 0x450..0x45F.
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    return c;
}

// Mirrors fold_lower for to_upper. 0xDF falls below 0xE0 and stays unchanged, and 0xFF goes up to
// 0x178.
static char16_t fold_upper(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return c - 32;
    if (c < 0xE0)
        return c;
    if (c <= 0xFE && c != 0xF7)
        return c - 32;
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x101 && c <= 0x137 && c % 2 == 1)
        return c - 1;
    if ((c >= 0x13A && c <= 0x148) || (c >= 0x17A && c <= 0x17E))
        return c % 2 == 0 ? c - 1 : c;
    if (c >= 0x14B && c <= 0x177 && c % 2 == 1)
        return c - 1;
    // 0x3C2, the final sigma, is left as it is.
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2)
        return c - 32;
    if (c >= 0x430 && c <= 0x44F)
        return c - 32;
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    return c;
}

void to_lower(std::u16string& text)
{
    for (auto& c : text)
        c = fold_lower(c);
}

void to_upper(std::u16string& text)
{
    for (auto& c : text)
        c = fold_upper(c);
}

bool equals_ignoring_case(std::u16string_view a, std::u16string_view b)
{
    // Folding never changes the number of units, so texts of unequal length can never match.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Both sides fold to lower case, so "ÄB" equals "äb".
        if (fold_lower(a[i]) != fold_lower(b[i]))
            return false;
    }
    return true;
}

}
