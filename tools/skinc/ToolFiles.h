#pragma once
// Whole-file reads and writes for the compiler, on host paths (UTF-8),
// through the program's own file layer.

#include <optional>
#include <string>
#include <vector>

namespace skinc {

std::optional<std::vector<uint8_t>> read_file(const std::string& host_path);
bool write_file(const std::string& host_path, const std::vector<uint8_t>& bytes);
bool file_exists(const std::string& host_path);
// The folder part of a host path including its last '/', or "" for none.
std::string folder_of(const std::string& host_path);
// The file name without folder and without its last extension.
std::string stem_of(const std::string& host_path);

}
