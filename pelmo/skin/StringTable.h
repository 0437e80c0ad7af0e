#pragma once
// A language's texts by key, read from a language file (see LanguageFile.h).
// Keys compare exactly, code unit by code unit. A table never changes once
// read; switching languages swaps whole tables.

#include "pelmo/skin/LanguageFile.h"

#include <optional>
#include <string>
#include <string_view>

namespace pelmo {

class StringTable {
public:
    // The empty table every Properties starts with.
    StringTable() = default;
    // Reads the file at `path` (macros expanded); a file that cannot be
    // opened gives an empty table.
    explicit StringTable(std::u16string_view path);

    // Nothing when the file cannot be opened or is larger than a language
    // file may be (max_language_file_bytes).
    static std::optional<StringTable> load(std::u16string_view path);
    // A table from bytes already read, recorded as coming from `path`.
    static StringTable from_bytes(std::span<const uint8_t> bytes, std::u16string_view path);

    std::u16string lookup(std::u16string_view key, std::u16string_view fallback) const;
    const std::u16string* find(std::u16string_view key) const;
    const std::u16string& source_path() const { return m_source_path; }
    const LanguageEntries& entries() const { return m_entries; }
    size_t size() const { return m_entries.size(); }

private:
    LanguageEntries m_entries;
    std::u16string m_source_path;
};

}
