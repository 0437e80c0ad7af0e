#include "app/marking/MarkSpans.h"

#include "audio/MediaControl.h"

#include <algorithm>

namespace tonaro {

MarkSpans MarkSpans::of(MediaControl& media)
{
    MarkSpans spans;
    spans.nudge_step = seconds_to_units(media, nudge_seconds);
    spans.minimum_selection = media.units_per_second() * minimum_selection_seconds;
    spans.loop_window = seconds_to_units(media, loop_seconds);
    return spans;
}

int32_t played_position(MediaControl& media, int32_t unplayed_frames)
{
    const int32_t position = media.position();
    const int rate = media.rate();
    if (rate <= 0 || unplayed_frames <= 0)
        return position;
    return position - seconds_to_units(media, double(unplayed_frames) / rate);
}

int32_t nudged_start(int32_t start, Direction direction, int32_t step, int32_t size)
{
    if (direction == Direction::Left)
        return start - step > 0 ? start - step : 0;
    const int64_t moved = int64_t(start) + step;
    return moved < int64_t(size) - step ? int32_t(moved) : size - step;
}

int32_t nudged_finish(int32_t finish, Direction direction, int32_t step, int32_t size)
{
    if (direction == Direction::Left)
        return finish - step > 0 ? finish - step : 0;
    const int64_t moved = int64_t(finish) + step;
    return moved < size ? int32_t(moved) : size;
}

bool is_selection_long_enough(int32_t start, int32_t finish, double minimum)
{
    return start >= 0 && double(finish) - double(start) > minimum;
}

int32_t finish_loop_start(int32_t start, int32_t finish, int32_t window)
{
    return std::max<int64_t>(start, int64_t(finish) - window);
}

double ring_tone_bytes(double seconds, int32_t bitrate)
{
    // The encoder adds its delay and padding and flushes a last frame:
    // well under a second of output; one second covers it at any rate.
    constexpr double tail_seconds = 1.0;
    return (std::max(seconds, 0.0) + tail_seconds) * bitrate / 8.0;
}

}
