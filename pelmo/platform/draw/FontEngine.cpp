// Fonts: fontconfig picks the file for a face, weight and slant; SDL2_ttf
// opens it at the pixel size the logical font asks for.

#include "pelmo/platform/draw/FontEngine.h"

#include <algorithm>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

#include "pelmo/platform/draw/FontRecord.h"
#include "pelmo/platform/draw/TtfRuntime.h"
#include "pelmo/system/DeviceFacts.h"
#include "pelmo/system/Text.h"

namespace pelmo::platform {

namespace {

constexpr int default_pixel_height = 16;

struct FontMatch {
    std::string file;
    int index { 0 };
    bool bold { false }; // the file itself is bold
    bool italic { false }; // the file itself is italic or oblique
};

// fontconfig's best file for a face; matches are kept because skins ask
// for the same few faces again and again.
std::optional<FontMatch> match_font(const std::string& face, bool bold, bool italic)
{
    static std::mutex mutex;
    static std::map<std::tuple<std::string, bool, bool>, std::optional<FontMatch>> matches;
    std::scoped_lock lock(mutex);
    auto key = std::make_tuple(face, bold, italic);
    if (auto found = matches.find(key); found != matches.end())
        return found->second;

    std::optional<FontMatch> result;
    static const bool fontconfig_ready = [] {
        if (!FcInit())
            return false;
        // Matches are kept above; fontconfig's own tables go at exit.
        std::atexit([] { FcFini(); });
        return true;
    }();
    if (fontconfig_ready) {
        FcPattern* pattern = FcPatternCreate();
        if (pattern) {
            if (!face.empty())
                FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
            // The sans family goes after the face: a missing face falls back
            // to the system's sans font rather than to any font at all.
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
            FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult outcome = FcResultNoMatch;
            FcPattern* best = FcFontMatch(nullptr, pattern, &outcome);
            if (best) {
                FcChar8* file = nullptr;
                if (FcPatternGetString(best, FC_FILE, 0, &file) == FcResultMatch && file) {
                    FontMatch match;
                    match.file = reinterpret_cast<const char*>(file);
                    FcPatternGetInteger(best, FC_INDEX, 0, &match.index);
                    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
                    FcPatternGetInteger(best, FC_WEIGHT, 0, &weight);
                    FcPatternGetInteger(best, FC_SLANT, 0, &slant);
                    match.bold = weight >= FC_WEIGHT_DEMIBOLD;
                    match.italic = slant != FC_SLANT_ROMAN;
                    result = match;
                }
                FcPatternDestroy(best);
            }
            FcPatternDestroy(pattern);
        }
    }
    matches[key] = result;
    return result;
}

// How far below SDL_ttf's font height the lowest glyphs reach: at some
// sizes the underscore sits one row under it.
int overhang_of(TTF_Font* font)
{
    int bottom = TTF_FontHeight(font);
    int ascent = TTF_FontAscent(font);
    for (uint16_t low : { u'_', u'g', u'j', u'p', u'q', u'y', u'|' }) {
        int min_x = 0, max_x = 0, min_y = 0, max_y = 0, advance = 0;
        if (TTF_GlyphMetrics(font, low, &min_x, &max_x, &min_y, &max_y, &advance) == 0)
            bottom = std::max(bottom, ascent - min_y);
    }
    return bottom - TTF_FontHeight(font);
}

TTF_Font* open_at(const FontMatch& match, int pixels)
{
    // At 72 dots per inch a point is a pixel, so the size is the em height.
    return TTF_OpenFontIndexDPI(match.file.c_str(), pixels, match.index, 72, 72);
}

}

FontHandle create_font(const LogFont& description)
{
    if (!ensure_ttf())
        return nullptr;
    const bool bold = description.weight >= 600;
    auto match = match_font(to_utf8(description.face), bold, description.italic);
    if (!match)
        return nullptr;

    int pixels = description.height < 0 ? -description.height : description.height;
    if (pixels == 0)
        pixels = default_pixel_height;
    TTF_Font* font = open_at(*match, pixels);
    if (font && description.height > 0) {
        // A positive height is the whole cell: shrink the em to fit it.
        int cell = TTF_FontHeight(font);
        if (cell > description.height) {
            int em = std::max(1, pixels * description.height / cell);
            TTF_CloseFont(font);
            font = open_at(*match, em);
        }
    }
    if (!font)
        return nullptr;

    int style = TTF_STYLE_NORMAL;
    if (bold && !match->bold)
        style |= TTF_STYLE_BOLD;
    if (description.italic && !match->italic)
        style |= TTF_STYLE_ITALIC;
    if (description.underline)
        style |= TTF_STYLE_UNDERLINE;
    if (description.strike_out)
        style |= TTF_STYLE_STRIKETHROUGH;
    TTF_SetFontStyle(font, style);

    auto* record = new FontRecord;
    record->font = font;
    record->file = match->file;
    record->line_height = TTF_FontHeight(font);
    record->overhang = overhang_of(font);
    return record;
}

void delete_font(FontHandle font)
{
    if (!font)
        return;
    TTF_CloseFont(font->font);
    delete font;
}

FontHandle default_font()
{
    static FontHandle font = create_font(LogFont { -default_pixel_height, 400, false, false, false, u"" });
    return font;
}

int screen_dpi_y()
{
    // Handhelds of 480 pixels and more across are high-resolution (VGA)
    // screens: 192 logical pixels per inch, twice the standard 96.
    pelmo::ScreenSize size = pelmo::screen_size();
    return std::min(size.width, size.height) >= 480 ? 192 : 96;
}

int font_line_height(FontHandle font) { return font ? font->line_height : 0; }

Size text_extent(FontHandle font, std::u16string_view text)
{
    if (!font)
        return {};
    if (text.empty())
        return { 0, font->line_height };
    int width = 0, height = 0;
    std::string utf8 = to_utf8(text);
    if (TTF_SizeUTF8(font->font, utf8.c_str(), &width, &height) != 0)
        return { 0, font->line_height };
    return { width, std::max(height, font->line_height) };
}

std::string font_file(FontHandle font) { return font ? font->file : std::string(); }

}
