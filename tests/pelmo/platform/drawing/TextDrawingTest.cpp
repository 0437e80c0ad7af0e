// Fonts resolved through fontconfig and text drawn with SDL2_ttf.

#include "pelmo/platform/draw/Drawing.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace pelmo::platform;

namespace {

struct FontDeleter {
    // Lets unique_ptr release fonts through delete_font.
    void operator()(const FontRecord* f) const { delete_font(f); }
};
using FontPtr = std::unique_ptr<const FontRecord, FontDeleter>;

// The height goes to LogFont unchanged: tests pass negative values for a pixel size and a positive
// one for a whole cell. A bold font asks for weight 700, otherwise 400.
FontPtr make_font(std::u16string face, int height, bool bold = false)
{
    LogFont description;
    description.face = std::move(face);
    description.height = height;
    description.weight = bold ? 700 : 400;
    return FontPtr(create_font(description));
}

// Every test bitmap starts in this colour, so ink_box sees only what drawing changed.
const Color paper = rgb(255, 255, 255);

// The box of pixels that differ from the paper colour.
Rect ink_box(const Bitmap& b)
{
    // Stays the empty default rectangle when no pixel differs. Otherwise it is the union of the
    // one-pixel rectangles of all changed pixels.
    Rect box {};
    bool any = false;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (b.at(x, y) != paper) {
                box = any ? box.unite(Rect { x, y, x + 1, y + 1 }) : Rect { x, y, x + 1, y + 1 };
                any = true;
            }
    return box;
}

}

// The test counts on Tahoma being absent, so fontconfig must fall back. The bold request must land
// on a file whose name contains Bold.
TEST(FontEngine, MissingFaceFallsBackToDejaVuSans)
{
    auto regular = make_font(u"Tahoma", -16);
    ASSERT_NE(regular, nullptr);
    EXPECT_NE(font_file(regular.get()).find("DejaVuSans"), std::string::npos) << font_file(regular.get());
    auto bold = make_font(u"Tahoma", -16, true);
    ASSERT_NE(bold, nullptr);
    EXPECT_NE(font_file(bold.get()).find("Bold"), std::string::npos) << font_file(bold.get());
}

TEST(FontEngine, HeightsAndMeasures)
{
    auto small = make_font(u"Tahoma", -12);
    auto large = make_font(u"Tahoma", -24);
    ASSERT_TRUE(small && large);
    // A 12-pixel request must give a line of 12 to 19 pixels.
    EXPECT_GE(font_line_height(small.get()), 12);
    EXPECT_LT(font_line_height(small.get()), 20);
    EXPECT_GT(font_line_height(large.get()), font_line_height(small.get()));
    Size a = text_extent(small.get(), u"Ring tone");
    Size b = text_extent(large.get(), u"Ring tone");
    EXPECT_GT(a.width, 0);
    EXPECT_GT(b.width, a.width);
    EXPECT_GT(text_extent(small.get(), u"Ring tones").width, a.width);
    // An empty string is zero wide but still one line high. A null font measures as zero by zero.
    EXPECT_EQ(text_extent(small.get(), u""), (Size { 0, font_line_height(small.get()) }));
    EXPECT_EQ(text_extent(nullptr, u"x"), (Size { 0, 0 }));

    // A positive height is the whole cell, which the font must fit.
    auto cell = make_font(u"Tahoma", 20);
    ASSERT_TRUE(cell);
    EXPECT_LE(font_line_height(cell.get()), 20);
}

// With DT_CALCRECT, r is reset from its top-left corner to the text extent and the height is
// returned, while the bitmap stays blank.
TEST(TextDrawing, CalcRectGivesTheExtentAndDrawsNothing)
{
    auto font = make_font(u"Tahoma", -16);
    Bitmap b(100, 40, paper);
    DeviceContext dc(&b);
    dc.select_font(font.get());
    // r starts at 1 by 1 to show that its size is replaced, not kept.
    Rect r { 5, 6, 6, 7 };
    int height = draw_text(dc, u"Hello", r, DT_CALCRECT | DT_SINGLELINE);
    Size extent = text_extent(font.get(), u"Hello");
    EXPECT_EQ(r, (Rect { 5, 6, 5 + extent.width, 6 + extent.height }));
    EXPECT_EQ(height, extent.height);
    EXPECT_TRUE(ink_box(b).is_empty());
}

TEST(TextDrawing, AlignmentPlacesTheInkInsideTheRectangle)
{
    auto font = make_font(u"Tahoma", -16);
    const Rect rect { 10, 10, 190, 60 };
    struct Case {
        const char* name;
        uint32_t format;
    };
    const Case cases[] = {
        { "left top", DT_LEFT | DT_TOP },
        { "centre centre", DT_CENTER | DT_VCENTER },
        { "right bottom", DT_RIGHT | DT_BOTTOM },
    };
    // Measured once, so that the expected text box for each alignment is computed from it.
    Size extent = text_extent(font.get(), u"Tonaro");
    for (const auto& c : cases) {
        Bitmap b(200, 70, paper);
        DeviceContext dc(&b);
        dc.select_font(font.get());
        dc.set_text_color(rgb(0, 0, 0));
        // Transparent, so only glyph pixels differ from the paper.
        dc.set_background_mode(TRANSPARENT);
        Rect r = rect;
        draw_text(dc, u"Tonaro", r, c.format | DT_SINGLELINE);
        Rect ink = ink_box(b);
        ASSERT_FALSE(ink.is_empty()) << c.name;
        // The ink must lie inside the target rectangle.
        EXPECT_EQ(rect.intersect(ink), ink) << c.name;
        // Where the text box lies for this alignment; the ink is inside it.
        int x = (c.format & DT_CENTER) ? rect.left + (rect.width() - extent.width) / 2
            : (c.format & DT_RIGHT)    ? rect.right - extent.width
                                       : rect.left;
        int y = (c.format & DT_VCENTER) ? rect.top + (rect.height() - extent.height) / 2
            : (c.format & DT_BOTTOM)    ? rect.bottom - extent.height
                                        : rect.top;
        Rect box { x, y, x + extent.width, y + extent.height };
        EXPECT_EQ(box.intersect(ink), ink) << c.name;
        // Up to 3 pixels are allowed on either side, as glyph ink need not reach the edges of its
        // measured box.
        EXPECT_LE(ink.left - box.left, 3) << c.name;
        EXPECT_LE(box.right - ink.right, 3) << c.name;
    }
}

// First the ink must stop at the 30-pixel-wide rectangle. Then a whole-bitmap rectangle must still
// be cut by a context clip of 8 rows.
TEST(TextDrawing, ClippedToTheRectangleAndTheContextClip)
{
    auto font = make_font(u"Tahoma", -16);
    Bitmap b(200, 40, paper);
    DeviceContext dc(&b);
    dc.select_font(font.get());
    Rect r { 0, 0, 30, 40 };
    draw_text(dc, u"A rather long line of text", r, DT_SINGLELINE);
    Rect ink = ink_box(b);
    ASSERT_FALSE(ink.is_empty());
    EXPECT_LE(ink.right, 30);

    Bitmap c(200, 40, paper);
    DeviceContext cdc(&c);
    cdc.select_font(font.get());
    cdc.set_clip(Rect { 0, 0, 200, 8 });
    Rect whole { 0, 0, 200, 40 };
    draw_text(cdc, u"Clip", whole, DT_SINGLELINE);
    EXPECT_LE(ink_box(c).bottom, 8);
}

TEST(TextDrawing, EndEllipsisShortensTheText)
{
    auto font = make_font(u"Tahoma", -16);
    const std::u16string text = u"abcdefghijklmnopqrstuvwxyz";
    const int width = 80;
    // The text must be wider than the box for the ellipsis to apply.
    ASSERT_GT(text_extent(font.get(), text).width, width);

    Bitmap plain(200, 30, paper), shortened(200, 30, paper);
    for (auto* target : { &plain, &shortened }) {
        DeviceContext dc(target);
        dc.select_font(font.get());
        Rect r { 0, 0, width, 30 };
        // The two drawings differ only in DT_END_ELLIPSIS.
        draw_text(dc, text, r, DT_SINGLELINE | (target == &shortened ? uint32_t(DT_END_ELLIPSIS) : 0u));
    }
    Rect ink = ink_box(shortened);
    EXPECT_LE(ink.right, width);
    // The ellipsis stands where the clipped letters were: the two differ in
    // the last third, and the shortened text has fewer letters before it.
    bool differs = false;
    // Checks columns 53 to 79, the last third of the 80-pixel box.
    for (int y = 0; y < 30 && !differs; ++y)
        for (int x = width * 2 / 3; x < width; ++x)
            differs = differs || plain.at(x, y) != shortened.at(x, y);
    EXPECT_TRUE(differs);

    // A text that fits is drawn unchanged.
    Bitmap a(200, 30, paper), b(200, 30, paper);
    for (auto* target : { &a, &b }) {
        DeviceContext dc(target);
        dc.select_font(font.get());
        Rect r { 0, 0, 190, 30 };
        draw_text(dc, u"abc", r, DT_SINGLELINE | (target == &b ? uint32_t(DT_END_ELLIPSIS) : 0u));
    }
    // With room for the text, the ellipsis flag must change no pixel.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(a.at(x, y), b.at(x, y));

    // Surrogate pairs are never split (no crash, something drawn).
    Bitmap s(200, 30, paper);
    DeviceContext sdc(&s);
    sdc.select_font(font.get());
    Rect r { 0, 0, 40, 30 };
    // Six characters outside the basic plane, each two UTF-16 units, so shortening to 40 pixels
    // must cut between pairs.
    draw_text(sdc, u"\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5\U0001F3B5", r,
        DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_FALSE(ink_box(s).is_empty());
}

TEST(TextDrawing, ColourAndBackgroundMode)
{
    auto font = make_font(u"Tahoma", -24, true);
    const Color ink_colour = rgb(200, 30, 40), back = rgb(0, 0, 255);
    Bitmap b(200, 40, paper);
    DeviceContext dc(&b);
    dc.select_font(font.get());
    dc.set_text_color(ink_colour);
    dc.set_background_color(back);
    dc.set_background_mode(OPAQUE);
    Rect r { 0, 0, 200, 40 };
    draw_text(dc, u"IIII", r, DT_SINGLELINE);
    Size extent = text_extent(font.get(), u"IIII");
    int text_pixels = 0, background_pixels = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            Color c = b.at(x, y);
            // The opaque background must stay inside the measured text box at the top-left of r.
            bool inside = x < extent.width && y < extent.height;
            if (!inside) {
                EXPECT_EQ(c, paper) << x << "," << y;
            }
            // Edge pixels may blend the two colours, so only exact matches are counted.
            text_pixels += c == ink_colour;
            background_pixels += c == back;
        }
    EXPECT_GT(text_pixels, 20) << "full-coverage pixels take the text colour";
    EXPECT_GT(background_pixels, 20) << "the opaque mode fills the text box";
}

// Without select_font, draw_text still draws and returns a positive height.
TEST(TextDrawing, DefaultFontWhenNoneIsSelected)
{
    Bitmap b(100, 30, paper);
    DeviceContext dc(&b);
    Rect r { 0, 0, 100, 30 };
    EXPECT_GT(draw_text(dc, u"Hi", r, DT_SINGLELINE), 0);
    EXPECT_FALSE(ink_box(b).is_empty());
}

TEST(TextDrawing, ALineDrawnIntoARectangleOfItsOwnHeightKeepsItsLowGlyphs)
{
    // SDL_ttf's font height leaves the underscore of some sizes one row
    // below it: "report_no_form" read "report no form".
    for (int pixels = 9; pixels <= 40; ++pixels) {
        // Every pixel size from 9 to 40.
        SCOPED_TRACE(pixels);
        FontPtr font = make_font(u"Tahoma", -pixels);
        ASSERT_TRUE(font);
        int line = font_line_height(font.get());
        // Both bitmaps are 20 rows taller than a line, so ink drawn with DT_NOCLIP can show below
        // the rectangle.
        Bitmap clipped(80, line + 20, paper), free(80, line + 20, paper);
        for (Bitmap* target : { &clipped, &free }) {
            DeviceContext dc(target);
            dc.select_font(font.get());
            dc.set_background_mode(TRANSPARENT);
            Rect rect { 0, 0, 80, line };
            // The DT_NOCLIP drawing is the reference: clipping to a rectangle one line high must
            // lose none of its ink.
            draw_text(dc, u"_gy", rect, target == &free ? uint32_t(DT_NOCLIP) : 0u);
        }
        EXPECT_EQ(ink_box(clipped), ink_box(free));
        // The next line, one line height lower, starts below the glyphs of
        // this one (at most their last row touches it).
        EXPECT_LE(ink_box(free).bottom, line + 1);
    }
}
