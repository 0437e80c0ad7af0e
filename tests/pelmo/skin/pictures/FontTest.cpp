// Font descriptions, font creation sizes, the font cache, drawing and measuring.

#include "pelmo/skin/Font.h"
#include "pelmo/platform/draw/Drawing.h"
#include "pelmo/skin/FontRep.h"

#include <climits>
#include <gtest/gtest.h>

using namespace pelmo;
using platform::Bitmap;
using platform::DeviceContext;
using platform::rgb;

TEST(FontSpec, DescriptionParsing)
{
    struct Case {
        const char* name;
        std::u16string text;
        FontSpec want;
    };
    auto spec = [](int size, bool bold, bool italic, bool underline, std::u16string face) {
        FontSpec s;
        s.size = size;
        s.bold = bold;
        s.italic = italic;
        s.underline = underline;
        s.face = std::move(face);
        return s;
    };
    // The face keeps its "Tahoma" default unless all three flags parse. After three flags an
    // absent face becomes empty, and a bad flag leaves that flag, later flags and the face at
    // their defaults.
    const Case cases[] = {
        { "full", u"12 1 0 0 Tahoma", spec(12, true, false, false, u"Tahoma") },
        { "no face after the flags", u"14 1 1 0", spec(14, true, true, false, u"") },
        { "size alone", u"10", spec(10, false, false, false, u"Tahoma") },
        { "empty", u"", spec(0, false, false, false, u"Tahoma") },
        { "size not a number", u"big 1 1 1 Arial", spec(0, false, false, false, u"Tahoma") },
        { "sign without digits", u"- 1", spec(0, false, false, false, u"Tahoma") },
        { "signs and spaces kept in the face", u" +9\t0 -1 7   Courier New ",
            spec(9, false, true, true, u"Courier New ") },
        { "malformed flag stops", u"12 x 1 1 Face", spec(12, false, false, false, u"Tahoma") },
        { "missing underline", u"12 1 2", spec(12, true, true, false, u"Tahoma") },
        { "face right after the flag", u"8 0 0 1Arial", spec(8, false, false, true, u"Arial") },
        { "huge size saturates", u"99999999999 0 0 0 F", spec(INT_MAX, false, false, false, u"F") },
        { "unicode space", u"11\u30000\u30000\u30001\u3000Face", spec(11, false, false, true, u"Face") },
    };
    // Both sides get scale 2, so a pass also shows that parsing leaves scale alone.
    for (const auto& c : cases) {
        FontSpec s;
        s.scale = 2;
        apply_font_description(s, c.text);
        FontSpec want = c.want;
        want.scale = 2;
        EXPECT_EQ(s, want) << c.name;
    }
}

TEST(FontSpec, CacheOrder)
{
    FontSpec a, b;
    b.scale = 2;
    b.size = 1;
    // b's larger scale decides the order even though its size is also larger, showing scale is
    // compared first.
    EXPECT_TRUE(a < b) << "scale first";
    FontSpec c;
    c.bold = true;
    c.face = u"A";
    EXPECT_TRUE(a < c) << "bold false before true, before the face";
    FontSpec d;
    d.face = u"Tahomb";
    // Faces are compared as text: "Tahoma" sorts before "Tahomb".
    EXPECT_TRUE(a < d);
}

TEST(FontRep, CharacterHeight)
{
    struct Case {
        int size, scale, want;
    };
    // The expected values are the negation of size × scale × 4/3 rounded to the nearest integer.
    // For example 8 gives 10.67, so -11, and -5 gives -6.67, so 7.
    for (const Case& c : { Case { 12, 1, -16 }, Case { 12, 2, -32 }, Case { 8, 1, -11 }, Case { 9, 1, -12 },
             Case { 0, 1, 0 }, Case { -5, 1, 7 } }) {
        FontSpec s;
        s.size = c.size;
        s.scale = c.scale;
        EXPECT_EQ(FontRep::character_height(s), c.want) << c.size << " at scale " << c.scale;
    }
}

TEST(Font, CacheSharesOneFontPerSpec)
{
    // Counting from the current total keeps the test correct when other tests have left fonts in
    // the cache.
    const size_t before = Font::cached_font_count();
    {
        FontSpec s;
        Font a(s), b(s);
        Font c = a; // NOLINT(performance-unnecessary-copy-initialization): the copy is what is tested
        EXPECT_EQ(Font::cached_font_count(), before + 1);
        EXPECT_TRUE(a.is_created());
        EXPECT_EQ(a.handle(), b.handle());
        EXPECT_EQ(c.handle(), a.handle());
        s.bold = true;
        Font d(s);
        EXPECT_EQ(Font::cached_font_count(), before + 2);
        EXPECT_NE(d.handle(), a.handle());
        // Assigning a to d drops d's bold spec, which has no other user, so its cache entry goes
        // and the count falls back to one.
        d = a;
        EXPECT_EQ(Font::cached_font_count(), before + 1);
    }
    EXPECT_EQ(Font::cached_font_count(), before);
}

TEST(Font, Measure)
{
    Font f { FontSpec {} };
    platform::Size empty = f.measure(u"");
    EXPECT_EQ(empty.width, 0);
    EXPECT_GT(empty.height, 10);
    platform::Size shorter = f.measure(u"abc"), longer = f.measure(u"abcdef");
    EXPECT_GT(shorter.width, 0);
    EXPECT_GT(longer.width, shorter.width);
    EXPECT_EQ(shorter.height, empty.height);
    FontSpec big;
    big.scale = 2;
    EXPECT_GT(Font(big).measure(u"abc").width, shorter.width);
    // A default-constructed Font has no created font and measures as zero by zero.
    EXPECT_EQ(Font().measure(u"abc"), (platform::Size { 0, 0 }));
}

TEST(Font, DrawTextInColourInsideTheBoxAndRestoresTheContext)
{
    Font f { FontSpec {} };
    const platform::Color paper = rgb(255, 255, 255);
    Bitmap b(120, 40, paper);
    DeviceContext dc(&b);
    // The context is set up first so the checks after drawing can show draw_text restores the text
    // colour and background mode and leaves no font selected.
    dc.set_text_color(rgb(1, 2, 3));
    dc.set_background_mode(platform::OPAQUE);
    f.draw_text(dc, SkinColor { 200, 0, 0, 255 }, u"Save", { 20, 5 }, { 80, 30 }, 1, 1);
    int red = 0;
    platform::Rect ink {};
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x) {
            if (b.at(x, y) == paper)
                continue;
            ink = ink.unite(platform::Rect { x, y, x + 1, y + 1 });
            // ink grows over every non-paper pixel, while red counts only pixels exactly in the
            // requested colour.
            red += b.at(x, y) == rgb(200, 0, 0);
        }
    EXPECT_GT(red, 5);
    // The box given as position (20, 5) and size (80, 30) covers x 20 to 100 and y 5 to 35. Every
    // inked pixel must lie inside it.
    EXPECT_EQ(platform::Rect({ 20, 5, 100, 35 }).intersect(ink), ink);
    // Centred: the ink's middle is near the box's middle.
    EXPECT_LE(std::abs((ink.left + ink.right) / 2 - 60), 3);
    EXPECT_EQ(dc.text_color(), rgb(1, 2, 3));
    EXPECT_EQ(dc.background_mode(), platform::OPAQUE);
    EXPECT_EQ(dc.font(), nullptr);

    Bitmap untouched(50, 20, paper);
    DeviceContext udc(&untouched);
    // A Font without a created font must leave every pixel as paper.
    Font().draw_text(udc, SkinColor {}, u"x", { 0, 0 }, { 50, 20 }, 0, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 50; ++x)
            ASSERT_EQ(untouched.at(x, y), paper);
}

TEST(Font, EllipsisKeepsTheTextInsideItsBox)
{
    Font f { FontSpec {} };
    const platform::Color paper = rgb(255, 255, 255);
    Bitmap b(200, 30, paper);
    DeviceContext dc(&b);
    const std::u16string text = u"a_file_name_that_is_far_too_long.mp3";
    ASSERT_GT(f.measure(text).width, 100);
    // The text is wider than the 100-pixel box, so it must be shortened with an ellipsis. The
    // final argument asks for that.
    f.draw_text(dc, SkinColor {}, text, { 0, 0 }, { 100, 30 }, 2, 0, true);
    int rightmost = -1, leftmost = 200;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 200; ++x)
            if (b.at(x, y) != paper) {
                rightmost = std::max(rightmost, x);
                leftmost = std::min(leftmost, x);
            }
    // No pixel may reach x = 100, the box's right edge.
    EXPECT_LT(rightmost, 100);
    // Right-aligned, the shortened text still fills the box but for less than
    // one letter and the ellipsis.
    EXPECT_LT(leftmost, f.measure(u"W\u2026").width + 4);
}
