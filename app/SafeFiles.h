#pragma once
// How the program puts whole files in place so that no reader ever sees a
// half-written one: a file is written under a hidden temporary name beside
// its target and takes the target's name in one rename once complete.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tonaro {

// A hidden name beside `target` for the file while it is being written,
// unique to this process ("<folder>\.<name>.partial-<pid>").
std::u16string partial_path_for(std::u16string_view target);

// Gives the finished file at `finished` the name `target`. Without
// `replace` an existing target is kept and the call fails. The finished
// file is gone afterwards only when this succeeds.
bool publish_file(std::u16string_view finished, std::u16string_view target, bool replace);

// Replaces the file at `path` with `bytes` as a whole: either the old file
// or the complete new one is there, whatever happens meanwhile.
bool write_file_atomically(std::u16string_view path, std::span<const uint8_t> bytes);

// Whether the two paths name one file (the same file reached through
// different spellings or links included).
bool is_same_file(std::u16string_view a, std::u16string_view b);

}
