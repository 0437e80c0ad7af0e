#pragma once
// The skin's resource list made real: one picture per picture name (loaded
// from the skin archive at the skin's scale) and one font per font
// description, in list order.

#include "pelmo/skin/Font.h"
#include "pelmo/skin/Picture.h"
#include "pelmo/skin/SkinData.h"

#include <string>
#include <string_view>
#include <vector>

namespace pelmo {

class SkinResources {
public:
    // False when a picture's image did not load (the skin is then invalid
    // and the font list stays empty).
    bool load(std::u16string_view skin_path, const SkinData& data, int scale);

    const std::vector<Picture>& pictures() const { return m_pictures; }
    const std::vector<Font>& fonts() const { return m_fonts; }

private:
    std::vector<Picture> m_pictures;
    std::vector<Font> m_fonts;
};

}
