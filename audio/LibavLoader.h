#pragma once
// Loads tonaro_libav (the module that alone links FFmpeg's libraries) once
// per process, the first time it is asked for, and hands out its table.
// Without the module, or when its libraries do not load, the table is null
// and the reason stays (every later call answers the same, without trying
// again): the other readers and writers never need it.
//
// The module is libtonaro_libav.so in the folder the environment variable
// TONARO_MODULE_DIR names, when it is set (test programs, which do not run
// from the program folder, set it to the build's dist/lib); else in the
// first of lib/ beside the program (a portable folder, the build's dist/)
// and the installed module folder relative to PREFIX/bin (LIBDIR/tonaro,
// as `make install` puts it). The program's own path comes from
// /proc/self/exe (pelmo::app_full_name).

#include "audio/libav/LibavModuleApi.h"

#include <string>

namespace tonaro {

// The module's table, or null when it cannot be loaded.
const LibavModuleFunctions* libav_module();
// Why libav_module() is null (dlerror's text, or that the module is not
// installed); empty when it loaded. Loads it on the first call too.
const std::string& libav_module_failure();

}
