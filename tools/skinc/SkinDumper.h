#pragma once
// Turns skin data back into a skin source that compiles to the same bytes
// (for skin data written by this compiler). Works on any block: whatever
// cannot be read is left out, and no read leaves the block.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace skinc {

std::string dump_skin_data(std::span<const uint8_t> block);

// The picture names of the block's resource list (for extracting their files).
std::vector<std::u16string> dumped_picture_names(std::span<const uint8_t> block);

// A name as the source writes it: bare when it can be, quoted otherwise.
std::string source_word(const std::u16string& text);
std::string source_quoted(const std::u16string& text);

}
