/*
 * Converts between seconds and one media file's own units through its units_per_second, truncating
 * toward zero.
 */
#include "audio/MediaControl.h"

#include <cmath>
#include <limits>

namespace tonaro {

int64_t seconds_to_units(MediaControl& media, double seconds)
{
    // 2^63 is exact as a double; anything at or beyond it saturates.
    constexpr double limit = 9223372036854775808.0;
    double units = std::trunc(media.units_per_second() * seconds);
    // NaN fails this comparison with itself, for example zero units per second times infinite
    // seconds; the result is then 0.
    if (units != units)
        return 0;
    if (units <= -limit)
        return std::numeric_limits<int64_t>::min();
    if (units >= limit)
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(units);
}

double units_to_seconds(MediaControl& media, int64_t units)
{
    double per_second = media.units_per_second();
    // Facts without units per second give 0 seconds instead of dividing by zero.
    return per_second > 0 ? static_cast<double>(units) / per_second : 0.0;
}

}
