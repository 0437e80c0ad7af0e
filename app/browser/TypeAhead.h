#pragma once
// Jumping through a list by typing: the row a typed prefix leads to.

#include <string>
#include <string_view>
#include <vector>

namespace tonaro {

// Letters typed further apart than this start a new prefix.
inline constexpr double type_ahead_pause_ms = 1000;

// The next row, from `current` on, whose name begins with `typed` (letter
// case ignored), searching round past the end; -1 when none does. One
// letter (or the same letter typed again and again) moves on from
// `current` to the next such row; a longer prefix may stay on `current`.
int type_ahead_row(const std::vector<std::u16string>& names, int current, std::u16string_view typed);

}
