#include "audio/LibavLoader.h"

#include "pelmo/system/AppIdentity.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"

#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>
#include <vector>

#ifndef TONARO_MODULE_INSTALL_DIR
#define TONARO_MODULE_INSTALL_DIR "../lib/tonaro"
#endif

namespace tonaro {

namespace {

constexpr const char* module_file = "libtonaro_libav.so";

struct Loaded {
    const LibavModuleFunctions* functions { nullptr };
    std::string failure;
};

// The folders the module may be in, in the order they are tried: the one
// TONARO_MODULE_DIR names, when set, and no other.
std::vector<std::string> module_folders()
{
    if (const char* named = std::getenv("TONARO_MODULE_DIR"); named && *named)
        return { named };
    std::vector<std::string> folders;
    const std::string program = pelmo::host_path(pelmo::app_full_name());
    const size_t slash = program.rfind('/');
    if (slash != std::string::npos) {
        const std::string program_folder = program.substr(0, slash);
        folders.push_back(program_folder + "/lib");
        folders.push_back(program_folder + "/" + TONARO_MODULE_INSTALL_DIR);
    }
    return folders;
}

Loaded load()
{
    Loaded loaded;
    std::string file;
    for (const std::string& folder : module_folders()) {
        const std::string candidate = folder + "/" + module_file;
        if (access(candidate.c_str(), F_OK) == 0) {
            file = candidate;
            break;
        }
    }
    if (file.empty()) {
        loaded.failure = std::string(module_file) + " is not installed";
    } else if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL); !handle) {
        // Not RTLD_DEEPBIND: the address sanitizer refuses it. The module's
        // libraries see the program's (Tremor's vorbis_* first, as before).
        const char* error = dlerror();
        loaded.failure = error ? error : file + " does not load";
    } else if (auto entry
               = reinterpret_cast<const LibavModuleFunctions* (*)()>(dlsym(handle, TONARO_LIBAV_ENTRY));
               !entry || !entry()) {
        loaded.failure = file + " has no " TONARO_LIBAV_ENTRY;
        dlclose(handle);
    } else {
        // Stays loaded for the rest of the process: its readers and writers
        // may live until the end.
        loaded.functions = entry();
        loaded.functions->route_log();
    }
    if (loaded.functions)
        pelmo::log() << u"LibavLoader: loaded " << pelmo::from_utf8(file) << u"\n";
    else
        pelmo::log() << u"LibavLoader: " << pelmo::from_utf8(loaded.failure) << u"\n";
    return loaded;
}

const Loaded& loaded()
{
    static const Loaded instance = load();
    return instance;
}

}

const LibavModuleFunctions* libav_module() { return loaded().functions; }

const std::string& libav_module_failure() { return loaded().failure; }

}
