// An index.theme of the user's sound theme as any bytes: the theme it
// inherits is read out of it without reading outside the bytes, and what
// comes out is one trimmed name, never empty, with no line end or comma in
// it (it is written back into a new index.theme as one line).

#include "pelmo/system/SoundThemeFolder.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> inherits = pelmo::inherits_of_index_theme(text);
    if (inherits) {
        if (inherits->empty() || inherits->find_first_of("\n,") != std::string::npos)
            std::abort();
        const char first = inherits->front(), last = inherits->back();
        if (first == ' ' || first == '\t' || last == ' ' || last == '\t' || last == '\r')
            std::abort();
    }
    return 0;
}
