// Pictures drawn pixel by pixel on small bitmaps: borders, tiles, stretching,
// the one-pixel fast path, masks, alpha blending and transparency tests.

#include "pelmo/skin/NinePartLayout.h"
#include "pelmo/skin/Picture.h"
#include "pelmo/skin/pictures/PictureFixtures.h"

#include <gtest/gtest.h>

using namespace pelmo;
using namespace tonaro::testing;
using platform::Bitmap;
using platform::DeviceContext;
using platform::rgb;

namespace {

// The blue channel is 30, while every position-coded pixel has blue 100 or more. A background
// pixel can never be mistaken for a drawn one.
constexpr uint32_t background = 0x0A141E; // rgb(10, 20, 30)

// A folder of loose images beside an archive that does not exist, so every
// image comes from the loose files.
class Images {
public:
    // m_folder is declared before m_archive, so it is constructed first and the archive path can
    // be built from it.
    Images()
        : m_archive(device(m_folder / "skin.skin"))
    {
    }
    void add(const std::string& name, const std::vector<uint8_t>& bmp)
    {
        write_bytes(m_folder / (name + ".bmp"), bmp);
    }
    Picture load(const std::u16string& name, bool stretch = false, int scale = 1) const
    {
        Picture p;
        p.load(m_archive, name, stretch, scale);
        return p;
    }

private:
    TestFolder m_folder;
    std::u16string m_archive;
};

// Takes the picture by value and returns it with the four points set. A test can reshape a loaded
// picture without changing the one it came from.
Picture with_points(Picture p, Point p1, Point p2, Point p3, Point p4)
{
    p.set_p1(p1);
    p.set_p2(p2);
    p.set_p3(p3);
    p.set_p4(p4);
    return p;
}

// The top byte is set to 0xFF so the canvas starts fully opaque.
Bitmap canvas(int width, int height) { return Bitmap(width, height, 0xFF000000u | background); }

Bitmap drawn(const Picture& p, int width, int height)
{
    Bitmap b = canvas(width, height);
    DeviceContext dc(&b);
    p.draw(dc, { 0, 0 }, { width, height });
    return b;
}

// Reference model: the source coordinate shown at offset d of one axis.
int reference_axis(int d, int extent, int p1, int p2, int p3, int p4, bool stretch)
{
    int first = p2 - p1, second = p4 - p3;
    fit_borders(first, second, extent);
    if (d < first)
        return p1 + d;
    if (d >= extent - second)
        return p4 - (extent - d);
    // When the middle is zero, first equals extent - second, so one of the returns above catches
    // every d and this division is never reached.
    const int i = d - first, middle = extent - first - second, span = p3 - p2;
    // Stretching samples the centre of destination pixel i, which is (2i + 1) / 2 in the middle's
    // units. Example: span 3 over middle 6 gives i = 0, 1, 2, 5 mapping to offsets 0, 0, 1, 2.
    // Tiling repeats the span instead.
    return stretch ? p2 + int(((2LL * i + 1) * span) / (2LL * middle)) : p2 + i % span;
}

}

TEST(PictureDraw, NarrowDestinationShrinksBothBorders)
{
    Images images;
    images.add("grid", coded_bmp(16, 16));
    Picture p = with_points(images.load(u"grid"), { 0, 0 }, { 4, 4 }, { 12, 12 }, { 16, 16 });
    Bitmap b = drawn(p, 5, 16);
    // Excess 3: the left border keeps 3 columns, the right one 2.
    const int want_x[] = { 0, 1, 2, 14, 15 };
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 16; ++y)
            EXPECT_EQ(rgb_of(b.at(x, y)), coded(want_x[x], y)) << x << "," << y;

    // At 20 wide the borders fit untouched, so the right border's columns 16 to 19 show source
    // columns 12 to 15.
    Bitmap wide = drawn(p, 20, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(rgb_of(wide.at(x, y)), coded(x, y));
        for (int x = 16; x < 20; ++x)
            EXPECT_EQ(rgb_of(wide.at(x, y)), coded(x - 4, y));
    }
}

TEST(PictureDraw, OneBorderWiderThanTheDestination)
{
    Images images;
    images.add("grid", coded_bmp(16, 16));
    // The left border is 0 wide and the right one 10 wide. In 4 columns it fits as 4, so source
    // columns 12 to 15 are shown.
    Picture p = with_points(images.load(u"grid"), { 0, 0 }, { 0, 0 }, { 6, 16 }, { 16, 16 });
    Bitmap b = drawn(p, 4, 16);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(rgb_of(b.at(x, 3)), coded(12 + x, 3)) << x;
}

TEST(PictureDraw, TiledMiddleCutsTheLastColumnAndRow)
{
    Images images;
    images.add("grid", coded_bmp(8, 8));
    // Zero borders make the 3 x 3 block at (2, 2) the whole middle. Tiled over 10 x 4, it repeats
    // three times plus one cut column, and once plus one cut row.
    Picture p = with_points(images.load(u"grid"), { 2, 2 }, { 2, 2 }, { 5, 5 }, { 5, 5 });
    Bitmap b = canvas(12, 6);
    DeviceContext dc(&b);
    p.draw(dc, { 1, 1 }, { 10, 4 });
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) {
            bool inside = x >= 1 && x < 11 && y >= 1 && y < 5;
            uint32_t want = inside ? coded(2 + (x - 1) % 3, 2 + (y - 1) % 3) : background;
            EXPECT_EQ(rgb_of(b.at(x, y)), want) << x << "," << y;
        }
}

TEST(PictureDraw, MatchesThePerPixelModelForTilingAndStretching)
{
    Images images;
    images.add("grid", coded_bmp(20, 20));
    struct Shape {
        Point p1, p2, p3, p4;
    };
    const Shape shapes[] = {
        { { 0, 0 }, { 4, 4 }, { 12, 12 }, { 16, 16 } },
        { { 1, 2 }, { 3, 5 }, { 10, 6 }, { 15, 19 } },
        { { 0, 0 }, { 0, 0 }, { 20, 20 }, { 20, 20 } },
    };
    const int sizes[] = { 1, 3, 7, 16, 23, 41 };
    for (bool stretch : { false, true })
        for (const auto& s : shapes)
            for (int w : sizes)
                for (int h : sizes) {
                    // The picture is rebuilt with new points for each size, and set_stretch
                    // confirms the mode the model is told.
                    Picture p = with_points(images.load(u"grid", stretch), s.p1, s.p2, s.p3, s.p4);
                    p.set_stretch(stretch);
                    Bitmap b = drawn(p, w, h);
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            int sx = reference_axis(x, w, s.p1.x, s.p2.x, s.p3.x, s.p4.x, stretch);
                            int sy = reference_axis(y, h, s.p1.y, s.p2.y, s.p3.y, s.p4.y, stretch);
                            // ASSERT stops at the first wrong pixel instead of reporting thousands
                            // of them.
                            ASSERT_EQ(rgb_of(b.at(x, y)), coded(sx, sy))
                                << (stretch ? "stretch " : "tile ") << w << "x" << h << " at " << x << ","
                                << y << " shape " << (&s - shapes);
                        }
                }
}

TEST(PictureDraw, OnePixelMiddleAndEdgesAreSolid)
{
    // A 5 x 5 frame whose middle and edges are single pixels of one colour.
    const uint32_t corner = 0x112233, edge = 0x445566, middle = 0x778899;
    Images images;
    images.add("frame", bmp_of(5, 5, [&](int x, int y) {
        bool cx = x != 2, cy = y != 2;
        return cx && cy ? corner : (cx || cy ? edge : middle);
    }));
    // The 1 x 1 middle source and the edge sources are each a single colour. Tiled or stretched,
    // the result must match the plain frame below at every pixel.
    Picture p = with_points(images.load(u"frame"), { 0, 0 }, { 2, 2 }, { 3, 3 }, { 5, 5 });
    for (bool stretch : { false, true }) {
        p.set_stretch(stretch);
        Bitmap b = drawn(p, 40, 30);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                bool cx = x < 2 || x >= 38, cy = y < 2 || y >= 28;
                uint32_t want = cx && cy ? corner : (cx || cy ? edge : middle);
                ASSERT_EQ(rgb_of(b.at(x, y)), want) << x << "," << y;
            }
    }
}

TEST(PictureDraw, ClipAndOriginLimitWhatIsDrawn)
{
    Images images;
    images.add("grid", coded_bmp(16, 16));
    Picture p = with_points(images.load(u"grid"), { 0, 0 }, { 4, 4 }, { 12, 12 }, { 16, 16 });
    Bitmap whole = drawn(p, 30, 20);
    Bitmap part = canvas(40, 30);
    DeviceContext dc(&part);
    // The origin shifts the picture's (0, 0) to (5, 7) on the bitmap. The clip is in bitmap
    // coordinates, so only pixels inside both the clip and the shifted picture change.
    dc.set_origin({ 5, 7 });
    dc.set_clip(platform::Rect { 10, 10, 25, 20 });
    p.draw(dc, { 0, 0 }, { 30, 20 });
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            bool inside = x >= 10 && x < 25 && y >= 10 && y < 20;
            uint32_t want = inside ? rgb_of(whole.at(x - 5, y - 7)) : background;
            ASSERT_EQ(rgb_of(part.at(x, y)), want) << x << "," << y;
        }
}

TEST(PictureDraw, OneBitMaskShowsTheBackgroundWhereBlack)
{
    // Left half opaque, right half transparent (and white in the colour image).
    Images images;
    images.add("icon", bmp_of(4, 2, [](int x, int y) { return x < 2 ? coded(x, y) : 0xFFFFFFu; }));
    // The "_1" file beside "icon" is read as its mask: white marks opaque pixels and black marks
    // transparent ones.
    images.add("icon_1", bmp_of(4, 2, [](int x, int) { return x < 2 ? 0xFFFFFFu : 0u; }));
    Picture p = images.load(u"icon");
    ASSERT_TRUE(p.is_loaded());
    // A black-and-white mask leaves alpha unset. The drawing test below covers the "_8" mask,
    // which does set alpha.
    ASSERT_FALSE(p.image()->alpha);
    Bitmap b = drawn(p, 4, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(rgb_of(b.at(x, y)), x < 2 ? coded(x, y) : background) << x << "," << y;

    // Tiled with the mask too: every second pair of columns shows through.
    Bitmap tiled = drawn(p, 8, 2);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(rgb_of(tiled.at(x, 1)), x % 4 < 2 ? coded(x % 4, 1) : background) << x;

    // is_transparent_at takes the point, then where the picture is drawn and its size. The tiled
    // cases map the point back through x % 4.
    EXPECT_FALSE(p.is_transparent_at({ 1, 1 }, { 0, 0 }, { 4, 2 }));
    EXPECT_TRUE(p.is_transparent_at({ 2, 1 }, { 0, 0 }, { 4, 2 }));
    EXPECT_TRUE(p.is_transparent_at({ 6, 0 }, { 0, 0 }, { 8, 2 }))
        << "a tiled repeat of the transparent half";
    EXPECT_FALSE(p.is_transparent_at({ 4, 0 }, { 0, 0 }, { 8, 2 }));
}

TEST(PictureDraw, MaskedOnePixelMiddleIsSkippedWhereTransparent)
{
    // 3 x 1 image: opaque, transparent, opaque; the middle pixel is the
    // 1 x 1 source of the middle part.
    Images images;
    images.add("bar", bmp_of(3, 1, [](int x, int) { return x == 1 ? 0xFFFFFFu : 0x203040u; }));
    images.add("bar_1", bmp_of(3, 1, [](int x, int) { return x == 1 ? 0u : 0xFFFFFFu; }));
    // The left and right borders are 1 column each and the top and bottom borders are 0 high. The
    // middle is the single transparent pixel, so only columns 0 and 9 are painted, on every row.
    Picture p = with_points(images.load(u"bar"), { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 1 });
    Bitmap b = drawn(p, 10, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(rgb_of(b.at(x, y)), (x == 0 || x == 9) ? 0x203040u : background) << x << "," << y;
}

TEST(PictureDraw, AlphaMaskBlendsWithTheDestination)
{
    // Columns of opacity 0, 128, 255 over two source colours.
    Images images;
    images.add("glass", bmp_of(3, 2, [](int, int y) { return y == 0 ? 0xC86432u : 0x000000u; }));
    images.add("glass_8", bmp_of(3, 2, [](int x, int) {
        // The "_8" mask gives per-pixel opacity as a grey level, here 0, 128 and 255 by column.
        uint32_t a = x == 0 ? 0 : (x == 1 ? 128 : 255);
        return (a << 16) | (a << 8) | a;
    }));
    Picture p = images.load(u"glass");
    ASSERT_TRUE(p.image()->alpha);

    Bitmap b(3, 2, rgb(10, 20, 30));
    b.at(0, 1) = b.at(1, 1) = b.at(2, 1) = rgb(255, 255, 255);
    DeviceContext dc(&b);
    p.draw(dc, { 0, 0 }, { 3, 2 });
    // result = dest + ((src - dest) * a >> 8), per channel, shifting toward
    // minus infinity for a darker source.
    EXPECT_EQ(b.at(0, 0), rgb(10, 20, 30));
    // Red: 200 - 10 = 190, and 190 * 128 >> 8 = 95, giving 105. Green 80 gives 40 and 60. Blue 20
    // gives 10 and 40.
    EXPECT_EQ(b.at(1, 0), rgb(10 + (190 * 128 >> 8), 20 + (80 * 128 >> 8), 30 + (20 * 128 >> 8)));
    EXPECT_EQ(b.at(1, 0), rgb(105, 60, 40));
    // Even at full opacity 255 the source is not quite reached: 190 * 255 >> 8 = 189, giving 199
    // instead of 200.
    EXPECT_EQ(b.at(2, 0), rgb(199, 99, 49));
    EXPECT_EQ(b.at(0, 1), rgb(255, 255, 255));
    // 255 + (-255 * 128 >> 8) = 255 - 128 = 127, because the shift rounds the negative toward
    // minus infinity.
    EXPECT_EQ(b.at(1, 1), rgb(127, 127, 127));
    EXPECT_EQ(b.at(2, 1), rgb(0, 0, 0)) << "255 + (-255 * 255 >> 8) = 0";

    // Only the visible part is touched.
    Bitmap c(6, 4, rgb(10, 20, 30));
    DeviceContext cdc(&c);
    // The clip holds only (0, 0) and (1, 0), so (2, 0) keeps the starting colour.
    cdc.set_clip(platform::Rect { 0, 0, 2, 1 });
    p.draw(cdc, { 0, 0 }, { 3, 2 });
    EXPECT_EQ(c.at(1, 0), rgb(105, 60, 40));
    EXPECT_EQ(c.at(2, 0), rgb(10, 20, 30));
    // Hit testing follows the alpha mask: the column with opacity 0 is transparent and the column
    // with 128 is not.
    EXPECT_TRUE(p.is_transparent_at({ 0, 1 }, { 0, 0 }, { 3, 2 }));
    EXPECT_FALSE(p.is_transparent_at({ 1, 1 }, { 0, 0 }, { 3, 2 }));
}

TEST(PictureDraw, TransparencyTestOutsideAndWithoutMask)
{
    Images images;
    images.add("grid", coded_bmp(16, 16));
    Picture p = with_points(images.load(u"grid"), { 0, 0 }, { 4, 4 }, { 12, 12 }, { 16, 16 });
    const Point at { 10, 20 };
    const Size size { 30, 30 };
    // The rectangle is half-open. x = 40 and y = 50 lie just outside the 30 x 30 area at (10, 20),
    // and x = 9 lies just before it.
    EXPECT_TRUE(p.is_transparent_at({ 9, 25 }, at, size));
    EXPECT_TRUE(p.is_transparent_at({ 40, 25 }, at, size));
    EXPECT_TRUE(p.is_transparent_at({ 20, 50 }, at, size));
    for (int y = 20; y < 50; y += 3)
        for (int x = 10; x < 40; x += 3)
            EXPECT_FALSE(p.is_transparent_at({ x, y }, at, size));
    // A default picture is transparent everywhere.
    EXPECT_TRUE(Picture().is_transparent_at({ 1, 1 }, { 0, 0 }, { 5, 5 }));
}

TEST(PictureDraw, EmptyOrUnloadedPicturesDrawNothing)
{
    Images images;
    Bitmap b = canvas(4, 4);
    DeviceContext dc(&b);
    Picture().draw(dc, { 0, 0 }, { 4, 4 });
    Picture missing = images.load(u"nowhere");
    EXPECT_FALSE(missing.is_loaded());
    // A picture whose image was asked for but not found is not empty. It draws nothing, yet unlike
    // a default Picture it still counts as hit inside its rectangle.
    EXPECT_FALSE(missing.is_empty());
    missing.draw(dc, { 0, 0 }, { 4, 4 });
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(rgb_of(b.at(x, y)), background);
    EXPECT_FALSE(missing.is_transparent_at({ 1, 1 }, { 0, 0 }, { 4, 4 }))
        << "hittable over its whole rectangle";
}

TEST(PictureDraw, ScaleTwoEnlargesOrUsesThePreparedVariant)
{
    Images images;
    images.add("plain", coded_bmp(3, 2));
    images.add("ready", coded_bmp(2, 2));
    // Tag 50 marks the prepared "_x2" variant's pixels, so the drawing below shows whether the
    // variant was used.
    images.add("ready_x2", coded_bmp(4, 4, 50));

    Picture ready = images.load(u"ready", false, 2);
    ASSERT_TRUE(ready.is_loaded());
    // With the prepared variant, the recorded width is the variant's own 4.
    EXPECT_EQ(ready.image()->width, 4);
    EXPECT_EQ(ready.image()->colour.width(), 4);
    Bitmap b = drawn(ready, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(rgb_of(b.at(x, y)), coded(x, y, 50));

    Picture plain = images.load(u"plain", false, 2);
    ASSERT_TRUE(plain.is_loaded());
    EXPECT_EQ(plain.image()->width, 3) << "the recorded size stays unscaled";
    EXPECT_EQ(plain.image()->height, 2);
    // Without a variant, the colour bitmap is doubled in each direction to 6 x 4, and each source
    // pixel becomes a 2 x 2 block.
    EXPECT_EQ(plain.image()->colour.width(), 6);
    EXPECT_EQ(plain.image()->colour.height(), 4);
    // These points are in the enlarged bitmap's pixels, spanning all of its 6 x 4.
    Picture whole = with_points(plain, { 0, 0 }, { 0, 0 }, { 6, 4 }, { 6, 4 });
    Bitmap big = drawn(whole, 6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(rgb_of(big.at(x, y)), coded(x / 2, y / 2)) << x << "," << y;
}

TEST(PictureDraw, ScaleSizedSourcesAtScaleTwo)
{
    // At scale 2 a 2 x 2 middle of one colour fills the middle; a 2 x 2
    // middle of four colours (a prepared variant) still tiles.
    Images images;
    images.add("flat", solid_bmp(1, 1, 0x336699));
    images.add("check", bmp_of(1, 1, [](int, int) { return 0u; }));
    images.add("check_x2", bmp_of(2, 2, [](int x, int y) { return coded(x, y); }));
    Picture flat = images.load(u"flat", false, 2);
    // The enlarged 1 x 1 image is a 2 x 2 middle of one colour, so it fills every pixel of the 7 x
    // 5 area.
    Bitmap a = drawn(with_points(flat, { 0, 0 }, { 0, 0 }, { 2, 2 }, { 2, 2 }), 7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(rgb_of(a.at(x, y)), 0x336699u);
    Picture check = images.load(u"check", false, 2);
    // The variant's 2 x 2 middle has four colours and tiles: pixel (x, y) shows source (x % 2, y %
    // 2).
    Bitmap b = drawn(with_points(check, { 0, 0 }, { 0, 0 }, { 2, 2 }, { 2, 2 }), 7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(rgb_of(b.at(x, y)), coded(x % 2, y % 2));
}

TEST(PictureDraw, SizesAndBorders)
{
    Picture p;
    p.set_p1({ 1, 2 });
    p.set_p2({ 4, 6 });
    p.set_p3({ 10, 12 });
    p.set_p4({ 15, 20 });
    // size is p4 - p1: (15 - 1, 20 - 2) = (14, 18).
    EXPECT_EQ(p.size(), (Size { 14, 18 }));
    // border_size adds the two borders on each axis: (p2 - p1) + (p4 - p3).
    EXPECT_EQ(p.border_size(), (Size { 3 + 5, 4 + 8 }));
}
