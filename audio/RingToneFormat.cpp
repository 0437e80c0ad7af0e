/*
 * Maps each ring-tone format to its extension and back, with letter case ignored. It reads a
 * format from the last extension of a path, and picks the level mode and the length limit for each
 * format. The name lookup and the path lookup both compare against ring_tone_extension, so the
 * extension strings appear in one place only.
 */
#include "audio/RingToneFormat.h"

#include <string>

namespace tonaro {

namespace {

// Only ASCII A to Z are folded; any other character is compared as it is.
char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

bool same_letters(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

}

std::u16string_view ring_tone_extension(RingToneFormat format)
{
    // MP3 breaks out to the shared return, so a value outside the enum also gets "mp3".
    switch (format) {
    case RingToneFormat::OggVorbis:
        return u"ogg";
    case RingToneFormat::M4R:
        return u"m4r";
    case RingToneFormat::MP3:
        break;
    }
    return u"mp3";
}

std::optional<RingToneFormat> ring_tone_format_named(std::u16string_view name)
{
    // The formats are tried in the order of ring_tone_formats, and the first match wins.
    for (RingToneFormat format : ring_tone_formats)
        if (same_letters(name, ring_tone_extension(format)))
            return format;
    return std::nullopt;
}

std::optional<RingToneFormat> ring_tone_format_of_path(std::u16string_view path)
{
    const size_t dot = path.find_last_of(u'.');
    const size_t separator = path.find_last_of(u"/\\");
    // A dot before the last slash or backslash belongs to a folder, so "a.b/tone" has no format,
    // while "tone.M4R" gives M4R.
    if (dot == std::u16string_view::npos || (separator != std::u16string_view::npos && dot < separator))
        return std::nullopt;
    return ring_tone_format_named(path.substr(dot + 1));
}

LevelMode level_mode(RingToneFormat format)
{
    return format == RingToneFormat::MP3 ? LevelMode::MonoMix : LevelMode::KeepChannels;
}

bool too_long_for_phone(RingToneFormat format, double seconds)
{
    return format == RingToneFormat::M4R && seconds > m4r_longest_seconds;
}

}
