#include "audio/MediaControl.h"

#include <cmath>
#include <limits>

namespace tonaro {

int32_t seconds_to_units(MediaControl& media, double seconds)
{
    double units = std::trunc(media.units_per_second() * seconds);
    if (!(units > std::numeric_limits<int32_t>::min()))
        return units != units ? 0 : std::numeric_limits<int32_t>::min();
    if (units >= std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(units);
}

double units_to_seconds(MediaControl& media, int32_t units)
{
    double per_second = media.units_per_second();
    return per_second > 0 ? units / per_second : 0.0;
}

}
