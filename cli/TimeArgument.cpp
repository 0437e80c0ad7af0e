#include "cli/TimeArgument.h"

#include <cmath>

namespace tonaro {

namespace {

// Digits with at most one decimal point, at least one digit.
std::optional<double> parse_number(std::string_view text, bool allow_fraction)
{
    double value = 0;
    double scale = 0; // 0 before the point, then 0.1, 0.01, ...
    bool digits = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
            if (scale == 0) {
                value = value * 10 + (c - '0');
            } else {
                value += (c - '0') * scale;
                scale /= 10;
            }
        } else if (c == '.' && allow_fraction && scale == 0) {
            scale = 0.1;
        } else {
            return std::nullopt;
        }
    }
    if (!digits || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}

std::optional<double> parse_time(std::string_view text)
{
    // Fields separated by ':', the last one seconds (with a fraction), the
    // ones before it whole minutes and hours.
    double total = 0;
    int fields = 0;
    for (;;) {
        const size_t colon = text.find(':');
        const std::string_view field = text.substr(0, colon);
        const bool last = colon == std::string_view::npos;
        std::optional<double> value = parse_number(field, last);
        if (!value || ++fields > 3)
            return std::nullopt;
        if (!last && fields > 1 && *value >= 60)
            return std::nullopt; // minutes after hours stay below 60
        total = total * 60 + *value;
        if (last) {
            if (fields > 1 && *value >= 60)
                return std::nullopt; // seconds after minutes stay below 60
            return total;
        }
        text = text.substr(colon + 1);
    }
}

}
