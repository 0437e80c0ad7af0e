#pragma once
// Opening a file with the desktop's handler.

#include <string_view>

namespace pelmo {

// Starts xdg-open with the expanded file as its one argument (no shell).
// The parameters are logged; a desktop handler takes none.
bool execute_file(std::u16string_view file, std::u16string_view parameters);

}
