#pragma once
// The fatal error report for contract violations: logs "Gluck: M @ W", shows
// a message box (text M, caption W) and ends the process with exit code 0.

#include <string_view>

namespace pelmo {

[[noreturn]] void fatal_error(std::u16string_view message, std::u16string_view place);

// The user-interface layer installs the box that shows the report over the
// running modal form; until then the report goes to stderr.
using FatalErrorBox = void (*)(std::u16string_view message, std::u16string_view place);
void set_fatal_error_box(FatalErrorBox box);

}
