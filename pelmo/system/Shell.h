#pragma once
// Opening a file with the desktop's handler.

#include <string_view>

namespace pelmo {

// Starts xdg-open with the expanded file as its one argument (no shell).
// The parameters are logged; a desktop handler takes none. False when the
// opener cannot be started or ends with a failure soon after (no viewer
// for the file, or no such file); an opener still at work after 1.5 s
// counts as success.
bool execute_file(std::u16string_view file, std::u16string_view parameters);

}
