#pragma once
// The user's own XDG sound theme: the folder "__custom" under
// $XDG_DATA_HOME/sounds, where GNOME Settings and Phosh's mobile settings
// keep the sounds a user chose. It holds "index.theme" ([Sound Theme] with
// Name, Inherits = the theme in use before, Directories=.) and one link
// "<event>.ogg" per chosen sound, pointing at the sound file. This unit
// makes and removes such links and nothing else: an existing index.theme
// and other links stay as they are.
//
// Every step works through folders opened without following links: a
// "sounds" or "__custom" that is a symbolic link, not a folder, or owned by
// another user is refused, so a planted link never leads a write out of the
// user's data folder. Any thread may call it (one at a time).

#include <optional>
#include <string>
#include <string_view>

namespace pelmo {

inline constexpr std::string_view custom_sound_theme = "__custom";

enum class SoundFolderProblem {
    None,
    IsLink, // `folder` is a symbolic link
    NotOwned, // `folder` belongs to another user
    NotFolder, // something other than a folder has the name
    NoSoundFile, // the sound file to link to is not a file
    Failed, // an OS call failed; see `error`
};

struct SoundFolderResult {
    SoundFolderProblem problem { SoundFolderProblem::None };
    int error { 0 }; // errno of a failed call
    std::u16string folder; // the folder the problem is about
    bool ok() const { return problem == SoundFolderProblem::None; }
};

// $XDG_DATA_HOME/sounds/__custom (else under ~/.local/share).
std::u16string custom_sound_theme_folder();

// Links "<event>.ogg" in the user's theme to `sound_file` (made absolute),
// replacing an earlier link of that name in one step. The theme folder is
// made when missing (mode 0700), and so is its index.theme, inheriting
// `inherits`. Then the mtime of the sounds folder is touched, which tells
// sound caches to look again.
SoundFolderResult link_theme_sound(std::string_view event, std::u16string_view sound_file,
    std::string_view inherits);

struct ThemeSoundRemoval {
    SoundFolderResult result;
    bool removed { false }; // a link of that name was there and is gone
    bool other_sounds { false }; // the theme still holds other sounds
    std::optional<std::string> inherits; // index.theme's Inherits, when it has one
};

// Removes the link "<event>.ogg" (a link only, never a file the user put
// there) and touches the sounds folder; says what the theme holds after.
// A missing theme folder is no problem: nothing was linked.
ThemeSoundRemoval unlink_theme_sound(std::string_view event);

// Where "<event>.ogg" in the user's theme points; nothing when it is not a
// link (or the theme is refused).
std::optional<std::u16string> theme_sound_target(std::string_view event);

// The Inherits value of an index.theme's [Sound Theme] group (the first
// theme named, trimmed); nothing when there is none.
std::optional<std::string> inherits_of_index_theme(std::string_view text);

}
