/*
 * Splits a label's text into the lines the label control would show, measuring each candidate line
 * with the given font. A line breaks at the last blank, control character or zero-width space
 * before it grows wider than the inner width. Line feeds and the two characters backslash-n force
 * a break.
 */
#include "skins/support/LabelText.h"

namespace skin_check {

std::vector<std::u16string> label_lines(const pelmo::Font& font, std::u16string_view text, int inner_width,
    bool wrap)
{
    // Without wrapping, the whole text, line feeds included, stays one line.
    if (!wrap)
        return { std::u16string(text) };
    // `start` is where the current line begins and `candidate` is the last break character seen.
    // Equal values mean the line has no break point yet, so `too_wide` stays false and a first
    // word wider than the label keeps its line.
    std::vector<std::u16string> lines;
    size_t start = 0, candidate = 0;
    auto too_wide = [&](size_t index) {
        return font.measure(text.substr(start, index - start)).width > inner_width && candidate != start;
    };
    auto try_break = [&](size_t index) {
        if (too_wide(index)) {
            lines.emplace_back(text.substr(start, candidate - start));
            // The break character itself is dropped, and the next line begins after it.
            start = candidate = candidate + 1;
        }
    };
    auto forced_break = [&](size_t index) {
        if (too_wide(index)) {
            lines.emplace_back(text.substr(start, candidate - start));
            start = candidate = candidate + 1;
            return;
        }
        lines.emplace_back(text.substr(start, index - start));
        start = candidate = index + 1;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\n') {
            forced_break(i);
        } else if (c < 33 || c == u'\u200B') {
            try_break(i);
            candidate = i;
        } else if (c == u'\\' && i + 1 < text.size() && text[i + 1] == u'n') {
            forced_break(i);
            // Skips both the backslash and the `n`, overriding the index + 1 that forced_break
            // set.
            start = candidate = i + 2;
            ++i;
        }
    }
    // Example: "ab cd" too wide while "ab" fits emits "ab", then the forced break emits "cd".
    try_break(text.size());
    forced_break(text.size());
    return lines;
}

}
