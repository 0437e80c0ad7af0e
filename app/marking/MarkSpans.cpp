/*
 * Arithmetic helpers for marking, in media units. Only MarkSpans::of and played_position read the
 * media; the other functions work purely on the numbers passed in. The nudge helpers keep marks
 * inside the file.
 */
#include "app/marking/MarkSpans.h"

#include "audio/MediaControl.h"

#include <algorithm>

namespace tonaro {

MarkSpans MarkSpans::of(MediaControl& media)
{
    MarkSpans spans;
    spans.nudge_step = seconds_to_units(media, nudge_seconds);
    // Kept as a fractional unit count, so the length test in is_selection_long_enough compares
    // against the exact minimum.
    spans.minimum_selection = media.units_per_second() * minimum_selection_seconds;
    spans.loop_window = seconds_to_units(media, loop_seconds);
    return spans;
}

int64_t played_position(MediaControl& media, int64_t unplayed_frames)
{
    const int64_t position = media.position();
    const int rate = media.rate();
    // An unknown rate or an empty buffer leaves the media position as it is.
    if (rate <= 0 || unplayed_frames <= 0)
        return position;
    // For example, 4410 unplayed frames at 44100 Hz subtract a tenth of a second's worth of units.
    return position - seconds_to_units(media, double(unplayed_frames) / rate);
}

int64_t nudged_start(int64_t start, Direction direction, int64_t step, int64_t size)
{
    if (direction == Direction::Left)
        return start - step > 0 ? start - step : 0;
    const int64_t moved = start + step;
    // The start is capped so that one step still fits after it. For example, size 100, step 10 and
    // start 95 moved right give 90.
    return moved < size - step ? moved : size - step;
}

int64_t nudged_finish(int64_t finish, Direction direction, int64_t step, int64_t size)
{
    if (direction == Direction::Left)
        return finish - step > 0 ? finish - step : 0;
    const int64_t moved = finish + step;
    return moved < size ? moved : size;
}

bool is_selection_long_enough(int64_t start, int64_t finish, double minimum)
{
    // The comparison is strict, so a length exactly at the minimum fails. A start of -1 (no start
    // mark) always fails.
    return start >= 0 && double(finish) - double(start) > minimum;
}

int64_t finish_loop_start(int64_t start, int64_t finish, int64_t window)
{
    // For example, start 10, finish 100 and window 40 give 60; with finish 30 the result is the
    // start, 10.
    return std::max(start, finish - window);
}

double ring_tone_bytes(double seconds, int32_t bitrate)
{
    // The encoder adds its delay and padding and flushes a last frame:
    // well under a second of output; one second covers it at any rate.
    constexpr double tail_seconds = 1.0;
    return (std::max(seconds, 0.0) + tail_seconds) * bitrate / 8.0;
}

}
