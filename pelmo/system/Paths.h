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

// Host and device forms. On the device '\' separates folders, while on
// Linux it is an ordinary character of a file name ("AC\DC.mp3"). So that a
// host name survives the trip through a device path, a '\' inside a host
// name travels as the private-use character U+F05C (the mapping Cygwin uses
// for characters a name may not hold), and so does every byte that is not
// part of valid UTF-8: byte B as U+F000 + B (U+F080..U+F0FF). device_path and
// host_path undo each other, byte for byte. A host name holding one of these
// private-use characters itself has no device form.
constexpr char16_t host_backslash = u'\uF05C';

// The host (POSIX) path of a device path: macros expanded, every '\'
// turned into '/', every U+F05C into '\', U+F080..U+F0FF into their bytes,
// the rest UTF-8. Only pelmo/system hands host paths to the OS.
std::string host_path(std::u16string_view device_path);
// The device form of a host path: valid UTF-8 decoded, other bytes mapped,
// '/' turned into '\' and '\' into U+F05C.
std::u16string device_path(std::string_view host_path);
// False for a host name that has no device form (it holds U+F05C or
// U+F080..U+F0FF).
bool has_device_form(std::string_view host_name);
// A device path as a person should read it: U+F05C shown as the '\' it is,
// a host byte as its Windows-1252 character (U+FFFD where it has none).
std::u16string displayed_path(std::u16string_view path);

}
