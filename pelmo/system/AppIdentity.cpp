/*
 * Works out once, on first use, the running executable's full name, its file name, the program
 * folder and whether that folder may be written. The executable's path comes from /proc/self/exe.
 * An installed layout swaps the program folder for the shared data folder, while a portable copy
 * keeps the executable's own folder.
 */
#include "pelmo/system/AppIdentity.h"

#include "pelmo/system/FatalError.h"
#include "pelmo/system/Paths.h"

#include <climits>
#include <filesystem>
#include <unistd.h>

namespace pelmo {

namespace {

struct Identity {
    std::u16string full_name;
    std::u16string path;
    std::u16string name;
    bool installed { false };
};

// The program folder of an installed program: PREFIX/share/tonaro beside
// the PREFIX/bin it runs from. Empty for a portable copy, whose folder
// holds its skins itself, and wherever no such data folder exists.
std::string installed_program_folder(const std::string& executable_folder)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder(executable_folder);
    // A skins folder beside the executable marks a portable copy, and so does any folder not named
    // bin; for example, /usr/bin/tonaro leads to a check for /usr/share/tonaro.
    if (fs::is_directory(folder / "skins", error) || folder.filename() != "bin")
        return {};
    const fs::path data = folder.parent_path() / "share" / "tonaro";
    if (!fs::is_directory(data, error))
        return {};
    return data.lexically_normal().string();
}

const Identity& identity()
{
    static const Identity instance = [] {
        // The platform's module name buffer holds 1,024 characters.
        constexpr size_t capacity = 1024;
        char buffer[capacity + 1];
        ssize_t length = readlink("/proc/self/exe", buffer, capacity);
        if (length < 0)
            length = 0;
        // readlink does not add a terminating NUL and cuts off long paths, so the length is used
        // throughout, and a result that fills the buffer may be cut off and is refused.
        if (static_cast<size_t>(length) > capacity - 1)
            fatal_error(u"path is more then MAX_PATH long", u"get_app_path()");
        Identity id;
        id.full_name = device_path(std::string_view(buffer, static_cast<size_t>(length)));
        size_t separator = id.full_name.find_last_of(u"\\/");
        if (separator == std::u16string::npos) {
            id.name = id.full_name;
        } else {
            id.path = id.full_name.substr(0, separator);
            id.name = id.full_name.substr(separator + 1);
        }
        const std::string executable(buffer, static_cast<size_t>(length));
        const size_t slash = executable.rfind('/');
        const std::string executable_folder
            = slash == std::string::npos ? std::string() : executable.substr(0, slash);
        if (std::string data = installed_program_folder(executable_folder); !data.empty()) {
            id.path = device_path(data);
            id.installed = true;
        }
        return id;
    }();
    return instance;
}

}

const std::u16string& app_full_name() { return identity().full_name; }

const std::u16string& app_path() { return identity().path; }

const std::u16string& app_name() { return identity().name; }

bool app_path_is_writable()
{
    // An installed folder is never writable; a portable one is writable only when this process has
    // write access to it.
    return !identity().installed && access(host_path(identity().path).c_str(), W_OK) == 0;
}

}
