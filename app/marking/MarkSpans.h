#pragma once
// The arithmetic of marking, in the units of the open media. Durations
// become units through the media's own units per second (bytes, blocks or
// sample frames, whatever the format counts in), so a tenth of a second is
// a tenth of a second of audio in every format.

#include <cstdint>

namespace tonaro {

class MediaControl;

struct MarkSpans {
    int64_t nudge_step { 0 }; // 0.1 s
    double minimum_selection { 0.0 }; // 0.2 s, compared, not truncated
    int64_t loop_window { 0 }; // 4 s

    static MarkSpans of(MediaControl& media);
};

inline constexpr double nudge_seconds = 0.1;
inline constexpr double minimum_selection_seconds = 0.2;
inline constexpr double loop_seconds = 4.0;

// The position the listener hears: the media's position less what the
// player has pulled but not yet played.
int64_t played_position(MediaControl& media, int64_t unplayed_frames);

enum class Direction { Left, Right };

// The start moves within [0, size - step]; the finish within [0, size].
int64_t nudged_start(int64_t start, Direction direction, int64_t step, int64_t size);
int64_t nudged_finish(int64_t finish, Direction direction, int64_t step, int64_t size);

// A selection must be longer than the minimum; no start mark, no selection.
bool is_selection_long_enough(int64_t start, int64_t finish, double minimum);

// Where the loop before the finish mark begins: one loop window before it,
// but never before the start mark.
int64_t finish_loop_start(int64_t start, int64_t finish, int64_t window);

// Bytes a ring tone of `seconds` at `bitrate` bits per second needs on
// disk, with room for the encoder's last frames.
double ring_tone_bytes(double seconds, int32_t bitrate);

}
