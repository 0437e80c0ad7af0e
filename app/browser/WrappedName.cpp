#include "app/browser/WrappedName.h"

namespace tonaro {

namespace {

bool is_break(char16_t c) { return c == u' ' || c == u'_' || c == u'-' || c == u'.'; }

// A cut between the two halves of a surrogate pair would break a character.
bool inside_pair(std::u16string_view text, size_t at)
{
    return at > 0 && at < text.size() && (text[at] & 0xFC00) == 0xDC00;
}

// The longest start of `text` (at least one character) no wider than `width`.
size_t fitting(std::u16string_view text, int width, const TextWidth& measure)
{
    size_t low = 1, high = text.size();
    while (low < high) {
        const size_t middle = (low + high + 1) / 2;
        if (measure(text.substr(0, middle)) <= width)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

}

std::vector<std::u16string> wrap_name(std::u16string_view name, int width, int max_lines,
    const TextWidth& measure)
{
    std::vector<std::u16string> lines;
    std::u16string_view rest = name;
    while (!rest.empty() && int(lines.size()) < max_lines) {
        if (measure(rest) <= width) {
            lines.emplace_back(rest);
            return lines;
        }
        if (int(lines.size()) + 1 == max_lines) {
            // The last line: the end of the name after an ellipsis.
            constexpr std::u16string_view ellipsis = u"\u2026";
            size_t from = 0;
            while (from + 1 < rest.size()
                && (inside_pair(rest, from)
                    || measure(std::u16string(ellipsis) + std::u16string(rest.substr(from))) > width))
                ++from;
            lines.push_back(std::u16string(ellipsis) + std::u16string(rest.substr(from)));
            return lines;
        }
        size_t take = fitting(rest, width, measure);
        for (size_t i = take; i > take / 2; --i) {
            if (is_break(rest[i - 1])) {
                take = i;
                break;
            }
        }
        if (inside_pair(rest, take) && take > 1)
            --take;
        lines.emplace_back(rest.substr(0, take));
        rest.remove_prefix(take);
    }
    return lines;
}

}
