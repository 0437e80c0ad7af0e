#pragma once
// The seam between the engine and tonaro_libav, the loadable module that
// alone links FFmpeg's libraries. The module exports one C function,
// tonaro_libav_module_v1, that returns the table below; the engine loads
// the module (LibavLoader) the first time a file reaches the libav reader
// or an M4R is written. The table's objects are the engine's own types:
// the module is built from this source tree with this compiler and takes
// the engine's code (FileReader, Chunk, pelmo) from the program itself,
// whose symbols the program exports for it. A change to the table or to a
// type it hands over gets a new entry point name.

#include "audio/DataNode.h"
#include "audio/readers/FileReader.h"
#include "pelmo/system/File.h"

#include <cstddef>
#include <cstdint>

namespace tonaro {

// The M4R writer as the module makes it (see M4rWriter).
class LibavM4rSink : public DataSink {
public:
    virtual bool finish() = 0;
    virtual bool ok() const = 0;
    virtual int64_t frames() const = 0;
    virtual int output_rate() const = 0;
};

struct LibavModuleFunctions {
    // A reader on the file at `path` (device form, `length` code units), or
    // null with *refusal set to a FileReaderLibav::Refusal. The caller owns it.
    FileReader* (*open_reader)(const char16_t* path, size_t length, int* refusal);
    // A writer that owns `*file` (moved out of it); the caller owns it.
    LibavM4rSink* (*make_m4r_writer)(pelmo::File* file, int bitrate);
    // libav's console output into the program's debug log (route_libav_log).
    void (*route_log)();
};

}

// The one entry point (a C name, so dlsym finds it as spelled).
#define TONARO_LIBAV_ENTRY "tonaro_libav_module_v1"
extern "C" const tonaro::LibavModuleFunctions* tonaro_libav_module_v1();
