#pragma once
// Making a file the phone's ring tone. The platform's sound service
// ("SndSetSound") does not exist on Linux: the ring tone is recorded in the
// registry value where the platform keeps it (the text value "Sound" under
// HKEY_CURRENT_USER\ControlPanel\Sounds\RingTone0) and, for GNOME-based
// desktops and phones, becomes the event "phone-incoming-call" of the
// user's own sound theme, which is then chosen (pelmo/desktop). Sound
// themes play Ogg Vorbis, so the theme links to an Ogg Vorbis rendition.
// Each step's outcome comes back, so the caller can say what happened.

#include "pelmo/desktop/RingToneSound.h"

#include <string>
#include <string_view>

namespace tonaro {

inline constexpr std::u16string_view ring_tone_key = pelmo::ring_tone_key;
inline constexpr std::u16string_view ring_tone_value = pelmo::ring_tone_value;

// `path`: the ring tone as made; `ogg_rendition`: the same as Ogg Vorbis
// (the ring tone itself when it is one).
pelmo::RingToneSoundResult assign_ring_tone(std::u16string_view path, std::u16string_view ogg_rendition);

// What the user is told when the ring tone is not (fully) set: the key of
// the reason, empty when everything was done. The theme's folder refused
// (a link, another user's) and a read-only setting are failures; a system
// without the setting's schema is not (the registry value and the theme's
// link are made; the caller says where the file is).
std::u16string_view assignment_problem_key(const pelmo::RingToneSoundResult& result);

}
