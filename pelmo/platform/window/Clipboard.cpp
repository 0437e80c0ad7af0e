/*
 * Passes UTF-16 text to and from SDL's clipboard as UTF-8; each call opens the screen first and
 * fails when it cannot.
 */
#include "pelmo/platform/window/Clipboard.h"

#include <SDL.h>

#include "pelmo/platform/window/Screen.h"
#include "pelmo/system/Text.h"

namespace pelmo::platform {

bool set_clipboard_text(std::u16string_view text)
{
    if (!open_screen())
        return false;
    return SDL_SetClipboardText(to_utf8(text).c_str()) == 0;
}

std::optional<std::u16string> get_clipboard_text()
{
    if (!open_screen() || !SDL_HasClipboardText())
        return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (!text)
        return std::nullopt;
    std::u16string wide = from_utf8(text);
    // The string SDL returned is released once it has been converted.
    SDL_free(text);
    return wide;
}

}
