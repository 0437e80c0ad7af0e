#include "app/browser/FolderTitle.h"

#include "app/browser/FolderListing.h"
#include "pelmo/system/Paths.h"

#include <cstdlib>

namespace tonaro {

namespace {

bool is_low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool is_separator(char16_t c) { return c == u'/' || c == u'\\'; }

}

std::u16string home_folder()
{
    const char* home = std::getenv("HOME");
    return home && *home ? pelmo::remove_trailing_separator(pelmo::device_path(home)) : std::u16string();
}

std::u16string display_path(std::u16string_view folder, std::u16string_view home)
{
    std::u16string text;
    while (!home.empty() && is_separator(home.back()))
        home.remove_suffix(1);
    if (!home.empty() && folder.starts_with(home)
        && (folder.size() == home.size() || is_separator(folder[home.size()]))) {
        text = u"~";
        folder.remove_prefix(home.size());
    }
    // Separators as Linux shows them, and host characters as a person
    // reads them (a '\\' in a name, a byte that is not UTF-8).
    for (char16_t c : folder)
        text += c == u'\\' ? std::u16string(u"/") : pelmo::displayed_path(std::u16string_view(&c, 1));
    return text;
}

std::u16string folder_title(std::u16string_view folder, std::u16string_view root_title, int inner_width,
    const TextWidth& width, std::u16string_view home)
{
    if (is_root_folder(folder))
        return std::u16string(root_title);
    const std::u16string text = display_path(folder, home);
    if (width(text) < inner_width)
        return text;
    // Characters leave from the front (a surrogate pair as one) until the
    // rest with its "..." fits.
    std::u16string_view rest = text;
    while (!rest.empty()) {
        rest.remove_prefix(1);
        while (!rest.empty() && is_low_surrogate(rest.front()))
            rest.remove_prefix(1);
        if (width(u"..." + std::u16string(rest)) < inner_width)
            break;
    }
    return u"..." + std::u16string(rest);
}

}
