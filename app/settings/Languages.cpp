/*
 * Finds the language files in the language folders, turns a language name into a file path with
 * English as the fallback, and builds the submenu items. NameCollector gathers base names while
 * for_each_entry visits each folder. language_names sorts and merges them, and language_file tries
 * a full path first, then each folder in order.
 */
#include "app/settings/Languages.h"

#include "pelmo/skin/Properties.h"
#include "pelmo/system/FileInfo.h"
#include "pelmo/system/Folders.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/UserFolders.h"

#include <algorithm>

namespace tonaro {

namespace {

class NameCollector final : public pelmo::EntryVisitor {
public:
    bool on_file(const std::u16string& path) override
    {
        names.push_back(pelmo::base_name(path));
        return true;
    }
    bool on_folder(const std::u16string&) override { return true; }
    std::vector<std::u16string> names;
};

bool is_absolute(std::u16string_view path)
{
    // A leading '%' also counts, so a placeholder path such as "%app_path%/x.lng" is accepted as a
    // file by itself.
    return !path.empty() && (path.front() == u'/' || path.front() == u'\\' || path.front() == u'%');
}

bool is_file(std::u16string_view path)
{
    pelmo::FileInfo info(path);
    return info.exists() && !info.is_directory();
}

}

std::vector<std::u16string> language_names()
{
    NameCollector collector;
    for (const std::u16string& folder : language_folders())
        pelmo::for_each_entry(collector, folder, u"*.lng", u"*", false);
    // Sorting comes first because std::unique only merges neighbouring duplicates.
    std::sort(collector.names.begin(), collector.names.end());
    // A name in both folders is one language.
    collector.names.erase(std::unique(collector.names.begin(), collector.names.end()), collector.names.end());
    return std::move(collector.names);
}

std::vector<std::u16string> language_folders() { return { u"%app_path%", pelmo::user_data_folder() }; }

std::u16string language_file(std::u16string_view name)
{
    // A bare name is never looked up in the working folder: only a full
    // path names a file by itself.
    if (is_absolute(name) && is_file(name))
        return std::u16string(name);
    for (const std::u16string& folder : language_folders()) {
        std::u16string file = pelmo::join_path(folder, std::u16string(name) + u".lng");
        // An empty name is never looked up, since ".lng" alone would match; it falls through to
        // English.
        if (!name.empty() && is_file(file))
            return file;
    }
    return u"%app_path%/English.lng";
}

bool choose_language(pelmo::Properties& properties, std::u16string_view name)
{
    return properties.load_language(language_file(name));
}

std::vector<LanguageMenuItem> language_menu_items(std::u16string_view current)
{
    std::vector<LanguageMenuItem> items;
    for (std::u16string& name : language_names()) {
        LanguageMenuItem item;
        item.command = std::u16string(language_command_prefix) + name;
        item.checked = name == current;
        // The name is moved only after the command and the check have used it.
        item.text = std::move(name);
        items.push_back(std::move(item));
    }
    return items;
}

}
