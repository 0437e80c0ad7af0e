#pragma once
// Times and lengths as the marking stages show them, in tenths of a
// second: positions as a clock ("1:07.8", "1:02:03.4" past an hour),
// lengths in seconds ("25.5 s", the unit from the language). Each time is
// rounded to its nearest tenth once; the length of a selection is the
// difference of its two shown times, so the three numbers always agree.

#include <cstdint>
#include <string>
#include <string_view>

namespace tonaro {

// Seconds to the nearest tenth (negative and NaN as 0).
int64_t tenths_of(double seconds);
// "m:ss.t", or "h:mm:ss.t" from an hour on.
std::u16string clock_text(int64_t tenths);
// "25.5" and the unit after a space.
std::u16string length_text(int64_t tenths, std::u16string_view unit);
// "0:42.3 – 1:07.8 · 25.5 s"; `end` below 0: "0:42.3 –".
std::u16string selection_text(int64_t start, int64_t end, std::u16string_view unit);

// Above this a ring tone is longer than many phones play: the read-out
// changes its look (a guide, not a cap).
inline constexpr double long_ring_tone_seconds = 30.0;

}
