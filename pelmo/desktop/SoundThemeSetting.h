#pragma once
// The desktop's choice of XDG sound theme: the GSettings key "theme-name"
// of the schema org.gnome.desktop.sound, which GNOME, Phosh and feedbackd
// play event sounds (the phone's ring tone among them) from. Read and
// written through GIO, in whatever backend GIO picks (dconf on a desktop;
// GSETTINGS_BACKEND chooses another, as tests do). Only this file includes
// GIO. Any thread may call it; each call opens and closes its own settings
// object and waits until a write has reached the backend.

#include <optional>
#include <string>
#include <string_view>

namespace pelmo {

enum class SettingStatus {
    Done,
    NoSchema, // org.gnome.desktop.sound (or its key) is not installed
    ReadOnly, // the backend refuses the write (locked key, read-only backend)
    NotKept, // only GIO's memory backend is there: the desktop never sees it
};

// The theme in use; nothing when the schema is not installed.
std::optional<std::string> read_sound_theme();

// Chooses `name` as the sound theme.
SettingStatus write_sound_theme(std::string_view name);

// Gives the key back its default (the theme the desktop ships with).
SettingStatus reset_sound_theme();

// The key's default value; "freedesktop" when the schema is not installed.
std::string default_sound_theme();

}
