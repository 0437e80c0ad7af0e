#pragma once
// Making a sound file the phone's ring tone, as the platform's sound
// service would. Two records: the registry value where the platform keeps
// the ring tone (the text value "Sound" under
// HKEY_CURRENT_USER\ControlPanel\Sounds\RingTone0), and, for GNOME-based
// desktops and phones (Phosh rings through feedbackd), the event
// "phone-incoming-call" of the user's own sound theme "__custom", which then
// becomes the desktop's sound theme. Sound themes play Ogg Vorbis (and WAV),
// never MP3, so the theme links to an Ogg Vorbis rendition that the caller
// made. Every step's outcome is kept, so the caller can say exactly what
// was done and what was not. Runs on the caller's thread.

#include "pelmo/desktop/SoundThemeSetting.h"
#include "pelmo/system/SoundThemeFolder.h"

#include <string>
#include <string_view>

namespace pelmo {

inline constexpr std::u16string_view ring_tone_key = u"HKEY_CURRENT_USER\\ControlPanel\\Sounds\\RingTone0";
inline constexpr std::u16string_view ring_tone_value = u"Sound";
inline constexpr std::string_view ring_tone_event = "phone-incoming-call";

struct RingToneSoundResult {
    bool registry_written { false };
    // Linking the event in the user's theme; when it was refused or failed
    // the theme was not chosen either.
    SoundFolderResult theme;
    // Choosing the user's theme as the desktop's.
    SettingStatus setting { SettingStatus::NoSchema };

    // Everything was done: the phone rings with it.
    bool set() const { return registry_written && theme.ok() && setting == SettingStatus::Done; }
};

// `ring_tone`: the file as it was made, in any format (the registry value
// names it). `ogg_rendition`: the same ring tone as Ogg Vorbis (the ring
// tone itself when it is one), the event's sound.
RingToneSoundResult set_ring_tone_sound(std::u16string_view ring_tone, std::u16string_view ogg_rendition);

struct RingToneResetResult {
    ThemeSoundRemoval removal;
    // Giving the desktop its earlier theme back (Done when nothing needed it).
    SettingStatus setting { SettingStatus::Done };
    // The user's theme holds other sounds, so it stays chosen.
    bool theme_kept { false };
    // The theme in use afterwards (empty without the schema).
    std::string theme_name;

    bool done() const { return removal.result.ok() && setting == SettingStatus::Done; }
};

// Takes the event's sound out of the user's theme and, when the theme
// holds nothing else, chooses again the theme it inherits (the one in use
// when it was made), else the desktop's default. The registry value stays.
RingToneResetResult reset_ring_tone_sound();

}
