#pragma once
// A label's text broken into lines as the label control does it: breaks
// at characters below 33 and zero-width spaces when a line grows wider
// than the label's inner width, forced breaks at line feeds and at the
// two-character marker backslash-n; a single word wider than the label
// keeps its line.

#include "pelmo/skin/Font.h"

#include <string>
#include <vector>

namespace skin_check {

std::vector<std::u16string> label_lines(const pelmo::Font& font, std::u16string_view text, int inner_width,
    bool wrap);

}
