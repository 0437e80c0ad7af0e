#pragma once
// The settings file: "key value" lines in UTF-16LE with a byte-order mark,
// read by the language-file reader, so one reader serves both.
//
// An accessor lives for one load or one save. Reads load the whole file at
// the first get(). Writes collect the lines of set() and put the file in
// place as a whole when the accessor ends, so a crash or a full disk never
// leaves a cut or empty settings file behind: either the old file or the
// complete new one is there. Without a writing set() the file is untouched.

#include "pelmo/skin/StringTable.h"

#include <optional>
#include <string>
#include <string_view>

namespace tonaro {

class SettingsFile {
public:
    explicit SettingsFile(std::u16string_view path);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    // The stored text of the key; `fallback` when the key is missing, when
    // its text is empty and `fallback` is not, or when it holds half a
    // surrogate pair. A get() after a set()
    // drops what was set (nothing is written).
    std::u16string get(std::u16string_view key, std::u16string_view fallback);
    // Adds the line "key value". An empty value, a value of one blank, a
    // value that would break the line (CR or LF in it) and one holding half
    // a surrogate pair are not written.
    void set(std::u16string_view key, std::u16string_view value);

    // Writes the file now (the destructor does it otherwise); false when it
    // could not be put in place. Nothing to write counts as success.
    bool write();

private:
    std::u16string m_path;
    std::u16string m_pending;
    bool m_writing { false };
    std::optional<pelmo::StringTable> m_reader;
};

// "%app_path%/Settings.ini" when the program folder may be written (a
// portable copy); else, as for an installed program, Settings.ini in the
// user's configuration folder ($XDG_CONFIG_HOME/tonaro).
std::u16string settings_path();

}
