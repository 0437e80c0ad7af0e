#pragma once
// Platform fonts: a face name, height, weight and style resolved through
// fontconfig to a font file and opened with SDL2_ttf. A face the system does
// not have (such as "Tahoma") gets fontconfig's best match, the system's sans
// font. Bold or italic that the matched file lacks is synthesised.
//
// User-interface thread only, like every font of the program.

#include <cstdint>
#include <string>
#include <string_view>

#include "pelmo/platform/draw/Geometry.h"

namespace pelmo::platform {

using FontHandle = const struct FontRecord*;

// The platform's logical-font description (the fields the program sets).
struct LogFont {
    // Negative: the character (em) height in pixels; positive: the cell
    // height (ascent + descent); 0: a default of 16 pixels.
    int height { 0 };
    int weight { 400 }; // 700 and more is bold
    bool italic { false };
    bool underline { false };
    bool strike_out { false };
    std::u16string face;
};

// Null when no font file can be found or opened.
FontHandle create_font(const LogFont& description);
void delete_font(FontHandle font);

// The font used where a context has none selected (the platform's system
// font): the sans face at 16 pixels. Created once, never deleted; null only
// when no font at all can be opened.
FontHandle default_font();

// Vertical logical pixels per inch of the screen.
int screen_dpi_y();

// Height of one line of text (ascent + descent); 0 without a font.
int font_line_height(FontHandle font);
// Width and line height of a single line of text; (0, 0) without a font.
// An empty text measures (0, line height).
Size text_extent(FontHandle font, std::u16string_view text);
// The host path of the font file in use, for diagnostics and tests.
std::string font_file(FontHandle font);

}
