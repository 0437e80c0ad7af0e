/*
 * Reads and writes the settings file through one short-lived object. get loads a StringTable on
 * first use and returns the stored text. set collects "key value" lines in m_pending, and write
 * encodes them as UTF-16LE with a byte-order mark and puts the whole file in place. Reading and
 * writing exclude each other: set drops the table and get drops the pending lines. The destructor
 * calls write.
 */
#include "app/settings/SettingsFile.h"

#include "pelmo/system/AppIdentity.h"
#include "pelmo/system/FileInfo.h"
#include "pelmo/system/Folders.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/SafeFile.h"
#include "pelmo/system/Text.h"
#include "pelmo/system/UserFolders.h"

#include <string>

namespace tonaro {

SettingsFile::SettingsFile(std::u16string_view path)
    : m_path(path)
{
}

SettingsFile::~SettingsFile() { write(); }

std::u16string SettingsFile::get(std::u16string_view key, std::u16string_view fallback)
{
    m_writing = false;
    m_pending.clear();
    if (!m_reader)
        m_reader.emplace(m_path);
    const std::u16string* text = m_reader->find(key);
    // A text with half a surrogate pair names no language, folder or file.
    if (!text || (text->empty() && !fallback.empty()) || !pelmo::is_valid_utf16(*text))
        return std::u16string(fallback);
    return *text;
}

void SettingsFile::set(std::u16string_view key, std::u16string_view value)
{
    if (value.empty() || value == u" " || value.find_first_of(u"\r\n") != std::u16string_view::npos
        || !pelmo::is_valid_utf16(value))
        return;
    // The loaded table is dropped, so a later get() reloads the file rather than answering from
    // stale text.
    m_reader.reset();
    m_writing = true;
    m_pending.append(key);
    m_pending.push_back(u' ');
    m_pending.append(value);
    m_pending.push_back(u'\n');
}

bool SettingsFile::write()
{
    if (!m_writing)
        return true;
    // The flag is cleared before writing, so the destructor's write() after an explicit one does
    // nothing, even when the first one failed.
    m_writing = false;
    // UTF-16LE: the byte-order mark FF FE, then each code unit low byte first.
    std::string bytes;
    bytes.reserve(2 + 2 * m_pending.size());
    bytes.push_back(char(0xFF));
    bytes.push_back(char(0xFE));
    // For example, the unit 0x0041 becomes the bytes 41 00.
    for (char16_t unit : m_pending) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    m_pending.clear();
    // The user's configuration folder may not exist yet.
    if (const std::u16string folder = pelmo::parent(m_path);
        !folder.empty() && !pelmo::FileInfo(folder).exists())
        pelmo::create_directories(folder);
    return pelmo::write_whole_file(m_path, bytes);
}

std::u16string settings_path()
{
    if (pelmo::app_path_is_writable())
        return u"%app_path%/Settings.ini";
    return pelmo::join_path(pelmo::user_config_folder(), u"Settings.ini");
}

}
