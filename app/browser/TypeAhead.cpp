/*
 * Finds the row a typed prefix leads to by scanning the names round from a start row and comparing
 * them lower-cased.
 */
#include "app/browser/TypeAhead.h"

#include "pelmo/system/Text.h"

#include <algorithm>

namespace tonaro {

namespace {

std::u16string lowered(std::u16string_view text)
{
    std::u16string result(text);
    pelmo::to_lower(result);
    return result;
}

}

int type_ahead_row(const std::vector<std::u16string>& names, int current, std::u16string_view typed)
{
    if (names.empty() || typed.empty())
        return -1;
    std::u16string prefix = lowered(typed);
    // "aaa" cycles through the names that begin with "a".
    const bool one_letter
        = std::all_of(prefix.begin(), prefix.end(), [&](char16_t c) { return c == prefix[0]; });
    if (one_letter)
        prefix.resize(1);
    const int count = static_cast<int>(names.size());
    // One letter starts after current (row 0 when current is -1); a longer prefix starts at
    // current, so it can stay there.
    const int first = one_letter ? current + 1 : std::max(current, 0);
    for (int i = 0; i < count; ++i) {
        // The double modulo keeps the row in range; with 3 names, first 3 and i 1 the row is 1.
        const int row = ((first + i) % count + count) % count;
        if (lowered(names[size_t(row)]).starts_with(prefix))
            return row;
    }
    return -1;
}

}
