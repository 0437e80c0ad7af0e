/*
 * Turns the raw bytes of a language file into wide text, then turns that text into a map of keys
 * and texts. decode_language_text chooses UTF-16LE or UTF-16BE from a byte order mark and
 * otherwise hands every byte to to_wide. parse_language_text then walks the decoded text once,
 * token by token, so the two are called in that order.
 */
#include "pelmo/skin/LanguageFile.h"

#include "pelmo/skin/CharClass.h"
#include "pelmo/system/Text.h"

namespace pelmo {

std::u16string decode_language_text(std::span<const uint8_t> bytes)
{
    // A byte order mark counts only when the length is even and at least 2, so an odd-length file
    // that starts with FF FE goes whole to to_wide.
    const bool even = bytes.size() >= 2 && bytes.size() % 2 == 0;
    const bool little = even && bytes[0] == 0xFF && bytes[1] == 0xFE;
    const bool big = even && bytes[0] == 0xFE && bytes[1] == 0xFF;
    if (!little && !big)
        return to_wide(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The low byte comes first in UTF-16LE, the high byte in UTF-16BE.
    const size_t low = little ? 0 : 1;
    std::u16string text;
    // The mark's two bytes are not text, hence size / 2 - 1 units: 8 bytes give 3 characters.
    text.reserve(bytes.size() / 2 - 1);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(char16_t(bytes[i + low] | (bytes[i + 1 - low] << 8)));
    return text;
}

LanguageEntries parse_language_text(std::u16string_view text)
{
    LanguageEntries entries;
    const size_t n = text.size();
    auto is_line_end = [](char16_t c) { return c == u'\r' || c == u'\n'; };
    size_t i = 0;
    for (;;) {
        while (i < n && is_space_class(text[i]))
            ++i;
        if (i == n)
            break;
        size_t token_start = i;
        while (i < n && !is_space_class(text[i]))
            ++i;
        std::u16string_view key = text.substr(token_start, i - token_start);
        // "//" counts only at the start of a token. The key is emptied so that the text scan below
        // swallows the rest of the line and nothing is inserted.
        if (key.size() >= 2 && key.starts_with(u"//")) {
            key = {}; // a comment: the rest of the line goes
        } else if (key.ends_with(u'=')) {
            key.remove_suffix(1); // the text starts right after the "="
        } else {
            while (i < n && is_space_class(text[i]))
                ++i;
        }
        size_t text_start = i;
        while (i < n && !is_line_end(text[i]))
            ++i;
        // A lone "=" also leaves an empty key and is dropped. insert_or_assign lets a later
        // duplicate key win.
        if (!key.empty())
            entries.insert_or_assign(std::u16string(key),
                std::u16string(text.substr(text_start, i - text_start)));
    }
    return entries;
}

}
