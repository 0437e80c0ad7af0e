#pragma once
// What a font is made from, and the key of the font cache.

#include <string>
#include <string_view>
#include <tuple>

namespace pelmo {

struct FontSpec {
    int size { 12 }; // points
    int scale { 1 }; // the skin's scale
    bool bold { false };
    bool italic { false };
    bool underline { false };
    std::u16string face { u"Tahoma" };

    // Cache order: scale, size, bold, italic, underline, then face exactly.
    friend bool operator<(const FontSpec& a, const FontSpec& b)
    {
        return std::tie(a.scale, a.size, a.bold, a.italic, a.underline, a.face)
            < std::tie(b.scale, b.size, b.bold, b.italic, b.underline, b.face);
    }
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// Applies a skin font description, "size bold italic underline face" (e.g.
// "12 1 0 0 Tahoma"), on top of `font`. Integers are decimal with an
// optional sign. Reading stops at the first missing or malformed field and
// leaves it and the later ones as they were, except that a size without
// digits sets the size to 0, and that once the underline flag is read the
// face becomes the rest of the text after white space, even when empty.
void apply_font_description(FontSpec& font, std::u16string_view description);

}
