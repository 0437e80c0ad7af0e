#include "pelmo/system/AppIdentity.h"

#include "pelmo/system/FatalError.h"
#include "pelmo/system/Paths.h"

#include <climits>
#include <unistd.h>

namespace pelmo {

namespace {

struct Identity {
    std::u16string full_name;
    std::u16string path;
    std::u16string name;
};

const Identity& identity()
{
    static const Identity instance = [] {
        // The platform's module name buffer holds 1,024 characters.
        constexpr size_t capacity = 1024;
        char buffer[capacity + 1];
        ssize_t length = readlink("/proc/self/exe", buffer, capacity);
        if (length < 0)
            length = 0;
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
        return id;
    }();
    return instance;
}

}

const std::u16string& app_full_name()
{
    return identity().full_name;
}

const std::u16string& app_path()
{
    return identity().path;
}

const std::u16string& app_name()
{
    return identity().name;
}

}
