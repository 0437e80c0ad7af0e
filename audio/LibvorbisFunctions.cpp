#include "audio/LibvorbisFunctions.h"

#include "pelmo/system/Log.h"

#include <dlfcn.h>
#include <vorbis/codec.h>

namespace tonaro {

namespace {

// A symbol looked up through a handle is searched for in that library (and
// what it depends on) first, not in the process's load order.
template <typename Function> bool take(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

const LibvorbisFunctions* resolve()
{
    // Linked in, so already loaded: the handle only names it.
    void* library = dlopen("libvorbis.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!library) {
        pelmo::log() << u"libvorbis_functions: libvorbis is not loaded\n";
        return nullptr;
    }
    static LibvorbisFunctions functions {};
    const bool found = take(library, "vorbis_info_init", functions.info_init)
        && take(library, "vorbis_info_clear", functions.info_clear)
        && take(library, "vorbis_comment_init", functions.comment_init)
        && take(library, "vorbis_comment_clear", functions.comment_clear)
        && take(library, "vorbis_block_init", functions.block_init)
        && take(library, "vorbis_block_clear", functions.block_clear)
        && take(library, "vorbis_dsp_clear", functions.dsp_clear);
    // The library stays loaded: it was linked in.
    dlclose(library);
    // They must come from the library of the functions only libvorbis has
    // (vorbis_analysis_init), the one the writer's other calls reach.
    Dl_info encoder {}, found_at {};
    if (!found || !dladdr(reinterpret_cast<void*>(&vorbis_analysis_init), &encoder)
        || !dladdr(reinterpret_cast<void*>(functions.info_init), &found_at)
        || encoder.dli_fbase != found_at.dli_fbase) {
        pelmo::log() << u"libvorbis_functions: libvorbis's own functions not found\n";
        return nullptr;
    }
    return &functions;
}

}

const LibvorbisFunctions* libvorbis_functions()
{
    static const LibvorbisFunctions* const functions = resolve();
    return functions;
}

}
