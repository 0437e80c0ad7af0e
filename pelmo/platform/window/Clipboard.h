#pragma once
// The clipboard, holding Unicode text. It belongs to the screen's session
// (the desktop's clipboard is reached through the open screen), beside the
// edit windows that cut, copy and paste. User-interface thread only.

#include <optional>
#include <string>
#include <string_view>

namespace pelmo::platform {

// False when the clipboard could not take the text.
bool set_clipboard_text(std::u16string_view text);
// The text on the clipboard; none when it holds no text.
std::optional<std::u16string> get_clipboard_text();

}
