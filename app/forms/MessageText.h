#pragma once
// Messages that name what they are about: a language text with "%1" (and
// "%2") where the file, folder or number goes.

#include <string>
#include <string_view>

namespace tonaro {

// The text with each "%1" replaced by `first` and each "%2" by `second`.
std::u16string fill_in(std::u16string_view text, std::u16string_view first, std::u16string_view second = {});

// Seconds with one decimal, the language's decimal point between.
std::u16string seconds_text(double seconds, std::u16string_view decimal_point);

}
