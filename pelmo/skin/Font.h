#pragma once
// A skin font: a value type sharing one platform font per FontSpec through
// the process-wide font cache, which frees the font with its last value.
//
//     Font caption(FontSpec { .size = 10, .bold = true });
//     caption.draw_text(dc, colour, u"OK", { 0, 0 }, { 80, 24 }, 1, 1);
//
// Alignments: horizontal 0 left, 1 centre, 2 right; vertical 0 top,
// 1 centre, 2 bottom. User-interface thread only.

#include <string_view>

#include "pelmo/platform/draw/DeviceContext.h"
#include "pelmo/skin/FontSpec.h"
#include "pelmo/skin/SkinColor.h"

namespace pelmo {

struct FontCacheEntry;

class Font {
public:
    // No cache entry: draws nothing and measures (0, 0).
    Font();
    explicit Font(const FontSpec& description);
    Font(const Font& other);
    Font(Font&& other) noexcept;
    Font& operator=(const Font& other);
    Font& operator=(Font&& other) noexcept;
    ~Font();

    bool is_empty() const { return m_entry == nullptr; }
    // The platform font exists.
    bool is_created() const;
    // What the cache entry was made from (the default font when empty).
    FontSpec spec() const;
    // The platform font, null when empty or not created.
    platform::FontHandle handle() const;

    // One line of text in the colour, aligned in position .. position + size
    // and clipped to it; with `end_ellipsis` a text too wide ends in "…".
    void draw_text(platform::DeviceContext& dc, SkinColor colour, std::u16string_view text,
        platform::Point position, platform::Size size, int h_align, int v_align,
        bool end_ellipsis = false) const;
    // Width and height of one line of the text; an empty text gives width 0
    // and the line height.
    platform::Size measure(std::u16string_view text) const;

    // Fonts the cache holds now.
    static size_t cached_font_count();

private:
    FontCacheEntry* m_entry { nullptr };
};

}
