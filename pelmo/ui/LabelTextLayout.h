#pragma once
// Breaks a label's text into lines. Without wrapping the text is one line,
// taken as it is. With wrapping, a line ends at a line feed or at the
// two-character marker backslash-n, and a line that grows wider than the
// inner width is broken at its last blank (any character below 33, or the
// zero-width space) before that point; a single word wider than the label
// stays whole on its line.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmo {

// The width of a piece of text in the label's font.
using TextWidth = std::function<int(std::u16string_view)>;

std::vector<std::u16string> layout_label_text(std::u16string_view text, bool wrap, int inner_width,
    const TextWidth& width_of);

}
