#pragma once
// A name too wide for its row, broken over the row's lines so that all of
// it shows: each line as long as fits, broken after a space, "_", "-" or
// "." where one falls in its second half. When even that needs more lines
// than the row has, the last line shows "…" and the name's end (its
// extension stays readable).

#include "app/browser/FolderTitle.h"

#include <string>
#include <string_view>
#include <vector>

namespace tonaro {

std::vector<std::u16string> wrap_name(std::u16string_view name, int width, int max_lines,
    const TextWidth& measure);

}
