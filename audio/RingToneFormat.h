#pragma once
// The kinds of ring tone the program makes, for the phones that play them:
// the mono MP3 of the small handhelds (32 or 64 kbit/s), Ogg Vorbis for
// Android and Linux phones, and M4R (AAC in the MPEG-4 container) for
// iPhones. Names, extensions and the level measure that goes with each.

#include "audio/LevelFilter.h"

#include <optional>
#include <string_view>

namespace tonaro {

enum class RingToneFormat {
    MP3,
    OggVorbis,
    M4R,
};

inline constexpr RingToneFormat ring_tone_formats[]
    = { RingToneFormat::MP3, RingToneFormat::OggVorbis, RingToneFormat::M4R };

// "mp3", "ogg", "m4r": the file's extension and the name in settings and
// on the command line.
std::u16string_view ring_tone_extension(RingToneFormat format);
// The format of a name as ring_tone_extension gives it (letter case aside).
std::optional<RingToneFormat> ring_tone_format_named(std::u16string_view name);
// The format a path's extension names; nothing for any other extension.
std::optional<RingToneFormat> ring_tone_format_of_path(std::u16string_view path);

// The MP3 ring tone is mixed to mono; the others keep the source's one or
// two channels, with one gain for every channel.
LevelMode level_mode(RingToneFormat format);

// The longest ring tone an iPhone plays, in seconds.
inline constexpr double m4r_longest_seconds = 40.0;
// Whether a ring tone of the format and length is longer than its phones
// play.
bool too_long_for_phone(RingToneFormat format, double seconds);

}
