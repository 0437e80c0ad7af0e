#pragma once
// Who we are: the running program file and its folder, in device form.

#include <string>

namespace pelmo {

const std::u16string& app_full_name();
// The program folder: the executable's own folder for a portable copy; for
// an installed one (PREFIX/bin/tonaro) the read-only data folder
// PREFIX/share/tonaro that holds its skins, language files and help.
const std::u16string& app_path();
const std::u16string& app_name();

// Whether the program may keep its own files (Settings.ini) in the program
// folder: a portable copy whose folder can be written. An installed
// program folder belongs to the package manager and is never written, not
// even by root.
bool app_path_is_writable();

}
