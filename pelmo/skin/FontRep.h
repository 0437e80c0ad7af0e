#pragma once
// The platform font made from one FontSpec, shared through the font cache.

#include "pelmo/platform/draw/FontEngine.h"
#include "pelmo/skin/FontSpec.h"

namespace pelmo {

class FontRep {
public:
    FontRep() = default;
    // Creates the platform font; on failure the rep has no handle (logged).
    explicit FontRep(const FontSpec& font);
    ~FontRep();
    FontRep(const FontRep&) = delete;
    FontRep& operator=(const FontRep&) = delete;
    FontRep(FontRep&& other) noexcept;
    FontRep& operator=(FontRep&& other) noexcept;

    platform::FontHandle handle() const { return m_handle; }

    // The character height in pixels for a font, negative as the platform
    // wants it: -floor((size * scale * 96 + 36) / 72).
    static int character_height(const FontSpec& font);

private:
    platform::FontHandle m_handle { nullptr };
};

}
