#pragma once
// Device paths: wide texts in which '/' and '\' are interchangeable and which
// may begin with one macro ("%app_path%", "%my_documents%", ...). After
// expand() a path uses '\' only; the file layer turns it into a host path.

#include <string>
#include <string_view>

namespace pelmo {

std::u16string expand(std::u16string_view path);
std::u16string extension(std::u16string_view path);
std::u16string strip_extension(std::u16string_view path);
std::u16string file_name(std::u16string_view path);
std::u16string directory_part(std::u16string_view path);
std::u16string remove_trailing_separator(std::u16string_view path);
std::u16string parent(std::u16string_view path);
std::u16string base_name(std::u16string_view path);
std::u16string join_path(std::u16string_view folder, std::u16string_view name);
bool paths_equal(std::u16string_view a, std::u16string_view b);
bool path_starts_with(std::u16string_view prefix, std::u16string_view path);
std::u16string root_of(std::u16string_view path);

// The host (POSIX, UTF-8) path of a device path: macros expanded, every '\'
// turned into '/'. Host paths are what only pelmo/system hands to the OS.
std::string host_path(std::u16string_view device_path);
// The device form of a host path: UTF-8 decoded, '/' turned into '\'.
std::u16string device_path(std::string_view host_path);

}
