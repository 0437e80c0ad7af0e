/*
 * Builds an unchanging key-to-text table from a language file. load opens the file and reads its
 * bytes, from_bytes decodes and parses them and records the path, and lookup and find search the
 * parsed entries.
 */
#include "pelmo/skin/StringTable.h"

#include "pelmo/system/File.h"
#include "pelmo/system/Log.h"

#include <new>
#include <vector>

namespace pelmo {

StringTable::StringTable(std::u16string_view path)
{
    // A file that cannot be opened or is too large leaves the default empty table.
    if (auto table = load(path))
        *this = std::move(*table);
}

std::optional<StringTable> StringTable::load(std::u16string_view path)
{
    File file(path, File::Read);
    if (!file.is_open())
        return std::nullopt;
    // One read of everything from the current position to the end; a file
    // too large for a language file is not read.
    const auto remaining = file.size() - file.tell();
    if (remaining > max_language_file_bytes) {
        log() << u"StringTable::load {" << path << u"} is too large: " << static_cast<long long>(remaining)
              << u" bytes\n";
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    try {
        // When the buffer cannot be allocated, the read below gets zero bytes and the table comes
        // out empty.
        bytes.resize(remaining);
    } catch (const std::bad_alloc&) {
        bytes.clear();
    }
    // Shrinks to what was actually read, which is less than asked when the file ends early or a
    // read fails.
    bytes.resize(file.read(bytes.data(), bytes.size()));
    return from_bytes(bytes, path);
}

StringTable StringTable::from_bytes(std::span<const uint8_t> bytes, std::u16string_view path)
{
    StringTable table;
    table.m_entries = parse_language_text(decode_language_text(bytes));
    table.m_source_path = std::u16string(path);
    return table;
}

std::u16string StringTable::lookup(std::u16string_view key, std::u16string_view fallback) const
{
    if (const std::u16string* text = find(key))
        return *text;
    return std::u16string(fallback);
}

const std::u16string* StringTable::find(std::u16string_view key) const
{
    auto it = m_entries.find(key);
    return it == m_entries.end() ? nullptr : &it->second;
}

}
