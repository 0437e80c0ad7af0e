// Single-line text through SDL2_ttf: measured, aligned, shortened with an
// ellipsis when asked, and blended into the target in the text colour.

#include <SDL.h>
#include <SDL_ttf.h>
#include <string>
#include <vector>

#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/platform/draw/FontRecord.h"
#include "pelmo/system/Text.h"

namespace pelmo::platform {

namespace {

constexpr char16_t ellipsis = u'\u2026';

// The number of code units of the longest prefix, ending on a character
// boundary (never inside a surrogate pair), that fits `width` with the
// ellipsis after it.
size_t fitting_prefix(FontHandle font, std::u16string_view text, int width)
{
    // Each entry is a prefix length in code units; a surrogate pair adds one entry covering two
    // units, so 'a' followed by a pair gives {0, 1, 3}.
    std::vector<size_t> boundaries { 0 };
    for (size_t i = 0; i < text.size(); ++i) {
        const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size()
            && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (pair)
            ++i;
        boundaries.push_back(i + 1);
    }
    auto fits = [&](size_t length) {
        std::u16string candidate(text.substr(0, length));
        candidate += ellipsis;
        return text_extent(font, candidate).width <= width;
    };
    // Widths grow with the prefix: find the last boundary that fits.
    size_t low = 0, high = boundaries.size() - 1;
    while (low < high) {
        // Rounds the middle up so low always moves and the loop ends; index 0 is never tested, so
        // an ellipsis alone is kept even when it does not fit.
        const size_t middle = low + (high - low + 1) / 2;
        if (fits(boundaries[middle]))
            low = middle;
        else
            high = middle - 1;
    }
    return boundaries[low];
}

// Blends the rendered glyph coverage in `color` at device (x, y), inside `area`.
void blend_glyphs(Bitmap& out, SDL_Surface* glyphs, int x, int y, const Rect& area, Color color)
{
    // Clipping the glyph box to the area keeps row - y and col - x inside the glyph surface.
    Rect box = Rect { x, y, x + glyphs->w, y + glyphs->h }.intersect(area);
    if (box.is_empty())
        return;
    // A surface that needs locking and fails to lock is left undrawn.
    if (SDL_MUSTLOCK(glyphs) && SDL_LockSurface(glyphs) != 0)
        return;
    const uint32_t cr = red_of(color), cg = green_of(color), cb = blue_of(color);
    for (int row = box.top; row < box.bottom; ++row) {
        const auto* in = reinterpret_cast<const uint32_t*>(
            static_cast<const uint8_t*>(glyphs->pixels) + size_t(row - y) * size_t(glyphs->pitch));
        uint32_t* dest = out.row(row);
        for (int col = box.left; col < box.right; ++col) {
            // The glyphs are rendered white, so only the top byte, the alpha, is read, as coverage
            // of the text colour.
            uint32_t a = in[col - x] >> 24;
            if (a == 0)
                continue;
            uint32_t d = dest[col];
            if (a == 255) {
                dest[col] = 0xFF000000u | (cr << 16) | (cg << 8) | cb;
                continue;
            }
            uint32_t r = (d >> 16) & 0xFF, g = (d >> 8) & 0xFF, b = d & 0xFF;
            // Rounded blend: a = 128 over red 0 towards red 255 gives (32640 + 127) / 255 = 128.
            r = (r * (255 - a) + cr * a + 127) / 255;
            g = (g * (255 - a) + cg * a + 127) / 255;
            b = (b * (255 - a) + cb * a + 127) / 255;
            dest[col] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    if (SDL_MUSTLOCK(glyphs))
        SDL_UnlockSurface(glyphs);
}

}

int draw_text(DeviceContext& dc, std::u16string_view text, Rect& rect, uint32_t format)
{
    // A context without a font uses the default font; 0 comes back only when that cannot be opened
    // either.
    FontHandle font = dc.font() ? dc.font() : default_font();
    if (!font)
        return 0;
    Size extent = text_extent(font, text);
    // Measures the whole text, not a shortened one, and draws nothing.
    if (format & DT_CALCRECT) {
        rect.right = rect.left + extent.width;
        rect.bottom = rect.top + extent.height;
        return extent.height;
    }

    std::u16string shown(text);
    if ((format & DT_END_ELLIPSIS) && extent.width > rect.width()) {
        shown.resize(fitting_prefix(font, text, rect.width()));
        shown += ellipsis;
        // Measured again so the alignment below uses the shortened width.
        extent = text_extent(font, shown);
    }

    int x = rect.left;
    // Width 100 and text 37 give x = left + 31; a text wider than the rectangle starts left of it.
    if (format & DT_CENTER)
        x = rect.left + (rect.width() - extent.width) / 2;
    else if (format & DT_RIGHT)
        x = rect.right - extent.width;
    int y = rect.top;
    if (format & DT_VCENTER)
        y = rect.top + (rect.height() - extent.height) / 2;
    else if (format & DT_BOTTOM)
        y = rect.bottom - extent.height;

    const Point o = dc.origin();
    Rect area = dc.drawable_area();
    if (!(format & DT_NOCLIP)) {
        // A line keeps its lowest glyphs when the rectangle is just as high.
        Rect clip = rect;
        clip.bottom += font->overhang;
        area = area.intersect(clip.offset(o.x, o.y));
    }
    if (area.is_empty() || shown.empty())
        return extent.height;

    if (dc.background_mode() == OPAQUE) {
        Rect box = Rect { x, y, x + extent.width, y + extent.height }.offset(o.x, o.y).intersect(area);
        // A fresh context on the same target has no origin or clip, so fill_rect takes box,
        // already in device coordinates and clipped, as it stands.
        DeviceContext device(dc.target());
        fill_rect(device, box, dc.background_color());
    }

    std::string utf8 = to_utf8(shown);
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font->font, utf8.c_str(), SDL_Color { 255, 255, 255, 255 });
    if (!glyphs)
        return extent.height;
    // Only 32-bit surfaces are blended; any other format draws no text.
    if (glyphs->format->BytesPerPixel == 4)
        blend_glyphs(*dc.target(), glyphs, x + o.x, y + o.y, area, dc.text_color());
    SDL_FreeSurface(glyphs);
    return extent.height;
}

}
