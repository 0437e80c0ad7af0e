// The device-context record and the bitmap it draws into.

#include "pelmo/platform/draw/DeviceContext.h"

#include <gtest/gtest.h>

using namespace pelmo::platform;

// Each setter returns the value it replaces, so the first calls show the defaults: black text,
// opaque background, no font and origin 0,0.
TEST(DeviceContext, SelectionsReturnThePreviousSetting)
{
    Bitmap a(2, 2), b(3, 3);
    DeviceContext dc(&a);
    EXPECT_EQ(dc.select_bitmap(&b), &a);
    EXPECT_EQ(dc.target(), &b);
    EXPECT_EQ(dc.set_text_color(rgb(1, 2, 3)), rgb(0, 0, 0));
    EXPECT_EQ(dc.set_text_color(rgb(4, 5, 6)), rgb(1, 2, 3));
    EXPECT_EQ(dc.set_background_mode(TRANSPARENT), OPAQUE);
    EXPECT_EQ(dc.set_background_mode(OPAQUE), TRANSPARENT);
    // A non-null value used as a font handle that is only compared here.
    auto fake = reinterpret_cast<FontHandle>(&a);
    EXPECT_EQ(dc.select_font(fake), nullptr);
    EXPECT_EQ(dc.select_font(nullptr), fake);
    EXPECT_EQ(dc.set_origin({ 3, 4 }), (Point { 0, 0 }));
}

// Trace: set_clip {2,2,20,8} is cut to the 10 by 10 bitmap as {2,2,10,8}. With origin 3,3, the
// logical {0,0,4,4} becomes device {3,3,7,7}, which lies inside the old clip.
TEST(DeviceContext, ClipIsInDeviceCoordinatesAndNarrowsWithOrigin)
{
    Bitmap target(10, 10);
    DeviceContext dc(&target);
    EXPECT_EQ(dc.drawable_area(), (Rect { 0, 0, 10, 10 }));
    dc.set_clip(Rect { 2, 2, 20, 8 });
    EXPECT_EQ(dc.drawable_area(), (Rect { 2, 2, 10, 8 }));
    dc.set_origin({ 3, 3 });
    dc.intersect_clip(Rect { 0, 0, 4, 4 }); // device 3..7
    EXPECT_EQ(dc.clip(), (Rect { 3, 3, 7, 7 }));
    dc.intersect_clip(Rect { 10, 10, 12, 12 }); // no overlap: nothing drawable
    EXPECT_TRUE(dc.drawable_area().is_empty());
    dc.clear_clip();
    EXPECT_EQ(dc.drawable_area(), (Rect { 0, 0, 10, 10 }));
    // A context with no bitmap has nothing to draw on.
    EXPECT_TRUE(DeviceContext().drawable_area().is_empty());
}

TEST(Bitmap, CreationLimitsViewsAndMoves)
{
    EXPECT_FALSE(Bitmap(0, 5).is_valid());
    EXPECT_FALSE(Bitmap(-1, 5).is_valid());
    // 32768 squared is 2^30 pixels.
    EXPECT_FALSE(Bitmap(1 << 15, 1 << 15).is_valid()) << "2^30 pixels is refused";
    Bitmap b(3, 2, rgb(1, 2, 3));
    EXPECT_EQ(b.at(2, 1), rgb(1, 2, 3));
    Bitmap moved = std::move(b);
    EXPECT_FALSE(b.is_valid()); // NOLINT(bugprone-use-after-move): the moved-from state is tested
    EXPECT_EQ(moved.width(), 3);

    uint32_t pixels[4 * 2] = {};
    // Width 3 over a stride of 4 pixels, so pixel (2,1) is pixels[4 + 2] and pixels[3] pads row 0.
    Bitmap view = Bitmap::wrap(pixels, 3, 2, 4);
    ASSERT_TRUE(view.is_valid());
    view.fill(7);
    EXPECT_EQ(pixels[4 + 2], 7u);
    EXPECT_EQ(pixels[3], 0u) << "the padding pixel of the stride is not part of the bitmap";
    // A width above the stride is refused.
    EXPECT_FALSE(Bitmap::wrap(pixels, 5, 2, 4).is_valid());
}
