/*
 * Builds a folder's title: the root's given title, or the folder without its leading separator
 * when it fits, else "..." and as much of the path's end as fits by the supplied width function.
 */
#include "app/FolderTitle.h"

#include "app/FolderListing.h"

namespace tonaro {

namespace {

bool is_low_surrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

}

std::u16string folder_title(std::u16string_view folder, std::u16string_view root_title, int inner_width,
    const TextWidth& width)
{
    if (is_root_folder(folder))
        return std::u16string(root_title);
    std::u16string_view text = folder;
    if (text.front() == u'/' || text.front() == u'\\')
        text.remove_prefix(1);
    // The fit test is strict, so a text exactly inner_width wide is shortened too.
    if (width(text) < inner_width)
        return std::u16string(text);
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
