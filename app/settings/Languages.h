#pragma once
// The languages the user can choose: every "*.lng" file directly in the
// program folder, and in the user's own language folder
// ($XDG_DATA_HOME/tonaro, so that a user can add one to an installed
// program), named by its base name ("English" for English.lng). English is
// the fallback.

#include <string>
#include <string_view>
#include <vector>

namespace pelmo {
class Properties;
}

namespace tonaro {

// The names, in plain code-unit order (upper-case letters before
// lower-case ones).
std::vector<std::u16string> language_names();

// Where language files are looked for, in order: the program folder, then
// the user's language folder. A name found in both is the program folder's.
std::vector<std::u16string> language_folders();

// The file for a language name: the name itself when it is an absolute path
// to a file, else "<name>.lng" in the first of the language folders that
// has it, else "%app_path%/English.lng".
std::u16string language_file(std::u16string_view name);

// Loads the language into the properties; every form that uses them then
// shows the new texts. A failure keeps the previous texts.
bool choose_language(pelmo::Properties& properties, std::u16string_view name);

struct LanguageMenuItem {
    std::u16string command; // "Language_" + name
    std::u16string text; // the name
    bool checked { false }; // the current language
    bool operator==(const LanguageMenuItem&) const = default;
};

// The items of the language submenu (none without language files).
std::vector<LanguageMenuItem> language_menu_items(std::u16string_view current);

inline constexpr std::u16string_view language_command_prefix = u"Language_";

}
