/*
 * Builds message texts: fill_in replaces placeholders in one pass, and seconds_text writes a time
 * rounded to tenths.
 */
#include "app/forms/MessageText.h"

#include <algorithm>
#include <cmath>

namespace tonaro {

std::u16string fill_in(std::u16string_view text, std::u16string_view first, std::u16string_view second)
{
    std::u16string result;
    result.reserve(text.size() + first.size() + second.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Only "%1" and "%2" are replaced; any other "%" and a trailing "%" are copied as they
        // are, and inserted text is not scanned again.
        if (text[i] == u'%' && i + 1 < text.size() && (text[i + 1] == u'1' || text[i + 1] == u'2')) {
            result += text[i + 1] == u'1' ? first : second;
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}

std::u16string seconds_text(double seconds, std::u16string_view decimal_point)
{
    // A negative time counts as 0. For example, 2.46 gives 25 tenths, so the text is "2", the
    // point, then "5".
    const long tenths = std::lround(std::max(seconds, 0.0) * 10);
    std::u16string text;
    for (char c : std::to_string(tenths / 10))
        text += char16_t(c);
    // An empty decimal point falls back to ".".
    text += decimal_point.empty() ? std::u16string_view(u".") : decimal_point;
    text += char16_t(u'0' + tenths % 10);
    return text;
}

}
