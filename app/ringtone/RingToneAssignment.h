#pragma once
// Making a file the phone's ring tone. The platform's sound service
// ("SndSetSound") does not exist on Linux, so the ring tone is recorded
// where the platform keeps it without that service: the text value "Sound"
// under HKEY_CURRENT_USER\ControlPanel\Sounds\RingTone0. Nothing is
// reported to the user.

#include <string_view>

namespace tonaro {

inline constexpr std::u16string_view ring_tone_key = u"HKEY_CURRENT_USER\\ControlPanel\\Sounds\\RingTone0";
inline constexpr std::u16string_view ring_tone_value = u"Sound";

void assign_ring_tone(std::u16string_view path);

}
