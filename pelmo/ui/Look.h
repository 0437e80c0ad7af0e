#pragma once
// A look: one visual state of a control, read from the skin as a picture,
// a font and a text colour all given under one property name. The picture
// is drawn stretched over the control, the text in the font and colour.

#include <string_view>

#include "pelmo/skin/Font.h"
#include "pelmo/skin/Picture.h"
#include "pelmo/skin/SkinColor.h"

namespace pelmo {

class Properties;

struct Look {
    Picture picture;
    Font font;
    SkinColor colour { 0, 0, 0, 255 };
};

// Where a control's properties are: the skin, its section and its key.
struct LookSource {
    Properties& properties;
    std::u16string_view section;
    std::u16string_view key;
};

// The look named `name`; each part missing from the skin takes the
// fallback's.
Look read_look(const LookSource& source, std::u16string_view name, const Look& fallback);

// The look that stands in when the skin names none: no picture, the default
// font at the skin's scale and black text.
Look default_look(Properties& properties);

}
