#pragma once
// The title above the file list: the folder as a Linux user writes it
// ("/" between names, "~" for the home folder), or, when that is too wide
// for the label, "..." followed by as much of its end as fits. The root is
// shown by name ("My_device").

#include <functional>
#include <string>
#include <string_view>

namespace tonaro {

// Width of a text in the label's font, in pixels.
using TextWidth = std::function<int(std::u16string_view)>;

// The user's home folder in device form (empty when unknown).
std::u16string home_folder();

// A path as a Linux user writes it: "/" between names, "~" for the home
// folder (`home` in device form; empty: none).
std::u16string display_path(std::u16string_view path, std::u16string_view home);

// `home`: the home folder in device form (empty: none).
std::u16string folder_title(std::u16string_view folder, std::u16string_view root_title, int inner_width,
    const TextWidth& width, std::u16string_view home = {});

}
