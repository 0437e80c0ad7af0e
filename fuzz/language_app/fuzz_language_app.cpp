// A language file on the program's own path: chosen by name from the
// user's language folder, loaded into the skin's properties, its texts
// read as the forms read them, and the language menu built with it.

#include "app/settings/Languages.h"
#include "pelmo/skin/Properties.h"
#include "pelmo/system/File.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/UserFolders.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A user language folder of this process's own.
std::u16string prepare_user_folder()
{
    const char* dir = std::getenv("TMPDIR");
    const std::string data
        = std::string(dir && *dir ? dir : "/tmp") + "/tonaro-fuzz-data-" + std::to_string(getpid());
    std::filesystem::create_directories(data + "/tonaro");
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    return pelmo::user_data_folder();
}

// Keys the program's forms and dialogs translate, and keys that are not.
constexpr const char16_t* keys[] = { u"Menu_Exit", u"Menu_Language", u"Help_link", u"Converting2",
    u"Can't_make_ringtone", u"Replace_existing_file", u"My_device", u"", u" ", u"Menu_Exit ", u"\u0416" };

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::u16string folder = prepare_user_folder();
    static const std::u16string file = pelmo::join_path(folder, u"Fuzz.lng");
    static pelmo::Properties properties(u"%app_path%/no-skin-here.skin", { 480, 640 });
    {
        pelmo::File out(file, pelmo::File::Write);
        if (!out.is_open() || out.write(data, size) != size)
            return 0;
    }
    tonaro::choose_language(properties, u"Fuzz");
    for (const char16_t* key : keys) {
        const std::u16string text = properties.translate(key);
        properties.translate(key, text);
        // The help page a language names is opened beside the program.
        if (std::u16string_view(key) == u"Help_link")
            pelmo::host_path(u"%app_path%/" + text);
    }
    bool offered = false;
    for (const tonaro::LanguageMenuItem& item : tonaro::language_menu_items(u"Fuzz"))
        offered = offered || (item.text == u"Fuzz" && item.checked);
    if (!offered)
        __builtin_trap(); // the user's language must be in the menu
    return 0;
}
