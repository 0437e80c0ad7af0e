// Transfers, raster operations, fills, lines and pixels on small bitmaps.

#include "pelmo/platform/draw/Drawing.h"

#include <gtest/gtest.h>
#include <vector>

using namespace pelmo::platform;

namespace {

// A bitmap whose pixel (x, y) holds a colour made from its position.
Bitmap numbered(int width, int height)
{
    // Pixel (x, y) becomes rgb(x*16+1, y*16+1, 7), so (3, 2) is rgb(49, 33, 7). This keeps
    // neighbouring pixels distinct while x and y stay below 16.
    Bitmap b(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.at(x, y) = rgb(uint8_t(x * 16 + 1), uint8_t(y * 16 + 1), 7);
    return b;
}

Color at(const Bitmap& b, int x, int y) { return b.at(x, y); }

}

TEST(Blit, RasterOperationsCombineEveryByte)
{
    struct Case {
        const char* name;
        RasterOp op;
        Color expected;
    };
    // Each byte of dest and source differs, so every raster operation gives a result that differs
    // from both inputs.
    const Color dest = 0xF0F0A05A, source = 0x0F3C0A55;
    const Case cases[] = {
        { "copy", SRCCOPY, source },
        { "or (paint)", SRCPAINT, dest | source },
        { "and", SRCAND, dest & source },
        { "xor (invert)", SRCINVERT, dest ^ source },
    };
    for (const auto& c : cases) {
        Bitmap target(3, 3, dest);
        Bitmap src(2, 2, source);
        DeviceContext dc(&target);
        // A 2×2 source block lands at (1,1) through (2,2) of the 3×3 target. Row 0 and column 0
        // must keep dest.
        EXPECT_TRUE(bit_blt(dc, 1, 1, 2, 2, src, 0, 0, c.op)) << c.name;
        EXPECT_EQ(at(target, 1, 1), c.expected) << c.name;
        EXPECT_EQ(at(target, 2, 2), c.expected) << c.name;
        EXPECT_EQ(at(target, 0, 0), dest) << c.name << ": outside the block";
        EXPECT_EQ(at(target, 0, 2), dest) << c.name;
    }
}

TEST(Blit, MaskOrThenColourAndKeepsBackgroundWhereMaskIsBlack)
{
    // The masked-picture recipe: white mask = opaque, black = transparent,
    // colour white where the mask is black.
    const Color background = rgb(10, 20, 30), colour = rgb(200, 100, 50);
    Bitmap target(2, 1, background);
    Bitmap mask(2, 1);
    mask.at(0, 0) = rgb(255, 255, 255);
    mask.at(1, 0) = rgb(0, 0, 0);
    Bitmap image(2, 1);
    image.at(0, 0) = colour;
    image.at(1, 0) = rgb(255, 255, 255);
    DeviceContext dc(&target);
    // OR-ing the mask makes the opaque pixel white and leaves the transparent pixel as the
    // background.
    bit_blt(dc, 0, 0, 2, 1, mask, 0, 0, SRCPAINT);
    // AND-ing the image turns the white pixel into the colour and leaves the background unchanged
    // where the image is white.
    bit_blt(dc, 0, 0, 2, 1, image, 0, 0, SRCAND);
    EXPECT_TRUE(same_rgb(at(target, 0, 0), colour));
    EXPECT_TRUE(same_rgb(at(target, 1, 0), background));
}

TEST(Blit, ClippedToClipTargetAndSource)
{
    Bitmap src = numbered(4, 4);
    Bitmap target(5, 5, rgb(0, 0, 0));
    DeviceContext dc(&target);
    // The checks below treat the clip as x in [1, 3) and y in [1, 5).
    dc.set_clip(Rect { 1, 1, 3, 5 });
    // Source block runs past the source's right edge; destination past the clip.
    bit_blt(dc, 0, 0, 5, 5, src, 2, 0, SRCCOPY);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            bool inside_clip = x >= 1 && x < 3 && y >= 1 && y < 5;
            // Destination x reads source x + 2, and the source is only 4 wide. Combined with the
            // clip, only (1,1), (1,2) and (1,3) receive source pixels; every other pixel stays
            // black.
            bool inside_source = x + 2 < 4 && y < 4;
            Color expected = inside_clip && inside_source ? at(src, x + 2, y) : rgb(0, 0, 0);
            EXPECT_EQ(at(target, x, y), expected) << x << "," << y;
        }
}

TEST(Blit, OriginShiftsDestinationAndSourceContexts)
{
    Bitmap src = numbered(4, 4);
    Bitmap target(6, 6, 0);
    DeviceContext dc(&target);
    // Logical (0,0) of the destination is target pixel (2,1). Logical (0,0) of the source is src
    // pixel (1,1). The checks follow both offsets at once.
    dc.set_origin({ 2, 1 });
    DeviceContext source(&src);
    source.set_origin({ 1, 1 });
    bit_blt(dc, 0, 0, 2, 2, source, 0, 0, SRCCOPY);
    EXPECT_EQ(at(target, 2, 1), at(src, 1, 1));
    EXPECT_EQ(at(target, 3, 2), at(src, 2, 2));
    EXPECT_EQ(at(target, 1, 1), 0u);
}

TEST(Blit, OverlappingCopyWithinOneBitmapReadsOriginalPixels)
{
    for (int shift : { 1, -1 }) {
        Bitmap b = numbered(5, 5);
        Bitmap original = b.clone();
        DeviceContext dc(&b);
        // A shift of +1 moves the block down and right, and -1 moves it up and left. Each
        // direction overlaps its own source, so pixels copied too early would show up as copies of
        // copies instead of the clone's values.
        bit_blt(dc, 1 + shift, 1 + shift, 3, 3, b, 1, 1, SRCCOPY);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(at(b, 1 + shift + x, 1 + shift + y), at(original, 1 + x, 1 + y)) << shift;
    }
}

TEST(Blit, RejectsNothingToDraw)
{
    Bitmap src(2, 2);
    Bitmap target(2, 2);
    DeviceContext dc(&target);
    DeviceContext none;
    // A zero-width block, an empty source bitmap and a source context without a bitmap each return
    // false.
    EXPECT_FALSE(bit_blt(dc, 0, 0, 0, 2, src, 0, 0, SRCCOPY));
    EXPECT_FALSE(bit_blt(dc, 0, 0, 2, 2, Bitmap(), 0, 0, SRCCOPY));
    EXPECT_FALSE(bit_blt(dc, 0, 0, 2, 2, none, 0, 0, SRCCOPY));
    // A target-less destination draws nothing and does not crash.
    EXPECT_TRUE(bit_blt(none, 0, 0, 2, 2, src, 0, 0, SRCCOPY));
}

TEST(StretchBlit, DoublingRepeatsEveryPixelTwice)
{
    // Destination (x, y) must show source (x/2, y/2), so (5, 3) shows (2, 1).
    Bitmap src = numbered(3, 2);
    Bitmap target(6, 4, 0);
    DeviceContext dc(&target);
    ASSERT_TRUE(stretch_blt(dc, 0, 0, 6, 4, src, 0, 0, 3, 2, SRCCOPY));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(at(target, x, y), at(src, x / 2, y / 2)) << x << "," << y;
}

TEST(StretchBlit, ShrinkingSamplesPixelCentres)
{
    Bitmap src = numbered(4, 4);
    Bitmap target(2, 2, 0);
    DeviceContext dc(&target);
    stretch_blt(dc, 0, 0, 2, 2, src, 0, 0, 4, 4, SRCCOPY);
    // Destination pixel i covers source [2i, 2i + 2); its centre is at 2i + 1.
    EXPECT_EQ(at(target, 0, 0), at(src, 1, 1));
    // Destination (1,1) covers source [2, 4) in both axes, so its centre is at 3.
    EXPECT_EQ(at(target, 1, 1), at(src, 3, 3));
}

TEST(StretchBlit, ClipKeepsMappingOfTheWholeRectangle)
{
    Bitmap src = numbered(2, 2);
    Bitmap full(8, 8, 0), clipped(8, 8, 0);
    DeviceContext a(&full), b(&clipped);
    // The clipped stretch must match the unclipped one inside the clip. This shows the 2→8 scale
    // is taken from the whole rectangle, not from the clipped part. OR onto 0 leaves the source
    // colour.
    b.set_clip(Rect { 3, 2, 7, 5 });
    stretch_blt(a, 0, 0, 8, 8, src, 0, 0, 2, 2, SRCPAINT);
    stretch_blt(b, 0, 0, 8, 8, src, 0, 0, 2, 2, SRCPAINT);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            bool inside = x >= 3 && x < 7 && y >= 2 && y < 5;
            EXPECT_EQ(at(clipped, x, y), inside ? at(full, x, y) : 0u) << x << "," << y;
        }
}

TEST(Fill, FillCombineLineAndPixels)
{
    Bitmap b(6, 6, rgb(0, 0, 0));
    DeviceContext dc(&b);
    // The rectangle is cut to the bitmap, so only x 0–1 and y 0–2 are filled.
    fill_rect(dc, Rect { -2, -2, 2, 3 }, rgb(1, 2, 3));
    EXPECT_EQ(at(b, 0, 0), rgb(1, 2, 3));
    EXPECT_EQ(at(b, 1, 2), rgb(1, 2, 3));
    EXPECT_EQ(at(b, 2, 2), rgb(0, 0, 0));
    EXPECT_EQ(at(b, 0, 3), rgb(0, 0, 0));

    // OR-ing red 0xF0 into red 1 gives 0xF1. Green and blue keep 2 and 3.
    combine_rect(dc, Rect { 0, 0, 1, 1 }, rgb(0xF0, 0, 0), SRCPAINT);
    EXPECT_EQ(at(b, 0, 0), rgb(0xF1, 2, 3));

    Bitmap lines(5, 5, 0);
    DeviceContext ldc(&lines);
    draw_line(ldc, { 0, 0 }, { 4, 0 }, rgb(9, 9, 9)); // x 0..3, end excluded
    draw_line(ldc, { 4, 4 }, { 4, 1 }, rgb(8, 8, 8)); // y 4..2, end excluded
    draw_line(ldc, { 0, 1 }, { 3, 4 }, rgb(7, 7, 7)); // diagonal, end excluded
    EXPECT_EQ(at(lines, 3, 0), rgb(9, 9, 9));
    EXPECT_EQ(at(lines, 4, 0), 0u);
    EXPECT_EQ(at(lines, 4, 2), rgb(8, 8, 8));
    EXPECT_EQ(at(lines, 4, 1), 0u);
    EXPECT_EQ(at(lines, 2, 3), rgb(7, 7, 7));
    EXPECT_EQ(at(lines, 3, 4), 0u);

    EXPECT_EQ(get_pixel(ldc, 3, 0), rgb(9, 9, 9));
    // Reading outside the bitmap, or later outside the clip, gives no value instead of a colour.
    EXPECT_FALSE(get_pixel(ldc, 5, 0).has_value());
    ldc.set_clip(Rect { 0, 0, 2, 2 });
    EXPECT_FALSE(get_pixel(ldc, 3, 0).has_value());
    // A pixel outside the clip is not written. A pixel inside it is.
    set_pixel(ldc, 3, 3, rgb(1, 1, 1));
    EXPECT_EQ(at(lines, 3, 3), 0u);
    set_pixel(ldc, 1, 1, rgb(1, 1, 1));
    EXPECT_EQ(at(lines, 1, 1), rgb(1, 1, 1));
}
