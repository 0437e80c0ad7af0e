/*
 * Formats times in tenths of a second as clock text ("m:ss.t" or "h:mm:ss.t") and lengths as
 * seconds with a unit. Digits are built by hand in append_number, and negative tenths are treated
 * as 0.
 */
#include "app/marking/TimeText.h"

#include <algorithm>
#include <cmath>

namespace tonaro {

namespace {

// Pads to at least `digits`, for example 5 with 2 gives "05", and never cuts a longer number; the
// do-while writes "0" for 0. It expects a value that is not negative.
void append_number(std::u16string& out, int64_t value, int digits)
{
    std::u16string text;
    do {
        text.insert(text.begin(), char16_t(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    while (int(text.size()) < digits)
        text.insert(text.begin(), u'0');
    out += text;
}

}

int64_t tenths_of(double seconds)
{
    // The negated test also catches NaN.
    if (!(seconds > 0))
        return 0;
    // The cap keeps the product in range for int64; for example 67.84 s becomes 678.
    return static_cast<int64_t>(std::llround(std::min(seconds, 1e12) * 10));
}

std::u16string clock_text(int64_t tenths)
{
    if (tenths < 0)
        tenths = 0;
    // 37234 tenths give 3723 s, 62 minutes and 1 hour, so "1:02:03.4".
    const int64_t seconds = tenths / 10, minutes = seconds / 60, hours = minutes / 60;
    std::u16string out;
    if (hours > 0) {
        append_number(out, hours, 1);
        out += u':';
        append_number(out, minutes % 60, 2);
    } else {
        // Below an hour the minutes are not padded: 650 tenths give "1:05.0".
        append_number(out, minutes, 1);
    }
    out += u':';
    append_number(out, seconds % 60, 2);
    out += u'.';
    append_number(out, tenths % 10, 1);
    return out;
}

std::u16string length_text(int64_t tenths, std::u16string_view unit)
{
    if (tenths < 0)
        tenths = 0;
    std::u16string out;
    append_number(out, tenths / 10, 1);
    out += u'.';
    append_number(out, tenths % 10, 1);
    if (!unit.empty()) {
        out += u' ';
        out += unit;
    }
    return out;
}

std::u16string selection_text(int64_t start, int64_t end, std::u16string_view unit)
{
    std::u16string out = clock_text(start) + u" \u2013";
    if (end < 0)
        return out;
    out += u' ';
    out += clock_text(end);
    out += u" \u00b7 ";
    // The length comes from the tenths already shown, so it equals their difference exactly.
    out += length_text(end - start, unit);
    return out;
}

}
