// The settings file as the program meets it: any bytes as Settings.ini,
// the three values the main form takes from it and what it does with them
// (the folder it tries, the language file it looks for, the row it
// selects), then the file written anew from those values and read back,
// which must give each value that was written unchanged.

#include "app/browser/FolderListing.h"
#include "app/settings/Languages.h"
#include "app/settings/SettingsFile.h"
#include "pelmo/system/File.h"
#include "pelmo/system/FileInfo.h"
#include "pelmo/system/Folders.h"
#include "pelmo/system/Paths.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::u16string scratch_path(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return pelmo::device_path(
        std::string(dir && *dir ? dir : "/tmp") + "/tonaro-fuzz-" + std::to_string(getpid()) + "-" + name);
}

// What a value reads back as after set(): values set() leaves out are gone.
std::u16string after_round_trip(const std::u16string& value)
{
    if (value.empty() || value == u" " || value.find_first_of(u"\r\n") != std::u16string::npos)
        return {};
    return value;
}

const std::vector<tonaro::FileEntry>& rows()
{
    static const std::vector<tonaro::FileEntry> entries = {
        { u"\\", u"...", tonaro::EntryKind::Up },
        { u"\\music\\Album", u"Album", tonaro::EntryKind::Folder },
        { u"\\music\\a.wav", u"a.wav", tonaro::EntryKind::AudioFile },
        { u"\\music\\Zed.mp3", u"Zed.mp3", tonaro::EntryKind::AudioFile },
    };
    return entries;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::u16string found = scratch_path("Settings.ini");
    static const std::u16string written = scratch_path("Written.ini");
    {
        pelmo::File file(found, pelmo::File::Write);
        if (!file.is_open() || file.write(data, size) != size)
            return 0;
    }
    std::u16string language, folder, selected;
    {
        tonaro::SettingsFile settings(found);
        language = settings.get(u"Language", u"English");
        folder = settings.get(u"CurrentFolder", u"");
        selected = settings.get(u"SelectedPath", u"");
    }
    // What load_settings does with them, short of a screen.
    if (!folder.empty() && pelmo::FileInfo(folder).is_directory())
        tonaro::normalise_folder(folder);
    tonaro::is_root_folder(folder);
    tonaro::language_file(language);
    const int row = tonaro::row_for_path(rows(), selected);
    if (row < 0 || row >= int(rows().size()))
        __builtin_trap();

    {
        tonaro::SettingsFile settings(written);
        settings.set(u"Language", language);
        settings.set(u"CurrentFolder", folder);
        settings.set(u"SelectedPath", selected);
    }
    tonaro::SettingsFile back(written);
    if (back.get(u"Language", u"") != after_round_trip(language)
        || back.get(u"CurrentFolder", u"") != after_round_trip(folder)
        || back.get(u"SelectedPath", u"") != after_round_trip(selected))
        __builtin_trap(); // a value the program wrote came back changed
    pelmo::delete_file(written);
    return 0;
}
