// tonaro_libav's entry point: the table the engine's loader asks for.

#include "audio/libav/LibavLog.h"
#include "audio/libav/LibavM4rWriter.h"
#include "audio/libav/LibavModuleApi.h"
#include "audio/libav/LibavReader.h"

#include <string_view>
#include <utility>

namespace tonaro {

namespace {

FileReader* open_reader(const char16_t* path, size_t length, int* refusal)
{
    auto reader = std::make_unique<LibavReader>(std::u16string_view(path, length));
    *refusal = int(reader->refusal());
    // *refusal is set even on success (None); a refused reader dies with the unique_ptr, and only
    // an accepted one passes to the caller.
    if (reader->refusal() != LibavReader::Refusal::None)
        return nullptr;
    return reader.release();
}

LibavM4rSink* make_m4r_writer(pelmo::File* file, int bitrate)
{
    // The caller's File is left moved-from; the writer owns it from here on.
    return new LibavM4rWriter(std::move(*file), bitrate);
}

// The order must match LibavModuleFunctions' fields.
constexpr LibavModuleFunctions functions { &open_reader, &make_m4r_writer, &route_libav_log };

}

}

extern "C" __attribute__((visibility("default"))) const tonaro::LibavModuleFunctions* tonaro_libav_module_v1()
{
    return &tonaro::functions;
}
