#pragma once
// Lays a skin source out as skin data: the 540-byte header, then the texts
// that entries address with 16-bit offsets (sorted, each once), the node
// names, the resource list, the nodes (forms with their controls, then the
// kinds) and their property ranges. Every range is sorted by name and every
// tree is a balanced search tree, so the same source always gives the same
// bytes, whatever the order of its statements.

#include "SkinSource.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skinc {

// Checks what the loader relies on (unique names, texts within the first
// 65,536 bytes, known pictures and fonts, fixed text lengths) and writes
// the block; nothing, with the complaints in `errors`, when a check fails.
std::optional<std::vector<uint8_t>> write_skin_data(const SkinSource& skin, std::vector<std::string>& errors);

}
