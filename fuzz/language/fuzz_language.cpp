// The language file decoder and parser on any bytes.
#include "pelmo/skin/LanguageFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto entries = pelmo::parse_language_text(pelmo::decode_language_text({ data, size }));
    for (const auto& [key, text] : entries) {
        if (key.empty())
            __builtin_trap(); // an empty key is never stored
        (void)text;
    }
    return 0;
}
