// Fitting the borders and laying out the nine parts.

#include "pelmo/skin/NinePartLayout.h"

#include <gtest/gtest.h>

using namespace pelmo;
using platform::Rect;

// fit_borders shrinks two border widths that together exceed the extent until they fit. When the
// excess is odd, the second border loses the extra pixel.
TEST(NinePart, FitBorders)
{
    struct Case {
        const char* name;
        int first, second, extent;
        int want_first, want_second;
    };
    // Example: borders 4 and 4 in 5 leave an excess of 3. The first border loses 1 and the second
    // loses 2, giving 3 and 2. Neither border goes below zero; the leftover comes from the other
    // one.
    const Case cases[] = {
        { "borders fit", 4, 4, 16, 4, 4 },
        { "borders fit exactly", 4, 4, 8, 4, 4 },
        { "excess 3 split 1 and 2", 4, 4, 5, 3, 2 },
        { "excess 1 taken from the second", 4, 4, 7, 4, 3 },
        { "one border wider than the extent", 0, 10, 4, 0, 4 },
        { "first would go negative", 1, 9, 4, 0, 4 },
        { "second would go negative", 9, 1, 4, 4, 0 },
        { "zero extent", 3, 3, 0, 0, 0 },
    };
    for (const auto& c : cases) {
        int a = c.first, b = c.second;
        fit_borders(a, b, c.extent);
        EXPECT_EQ(a, c.want_first) << c.name;
        EXPECT_EQ(b, c.want_second) << c.name;
        // Whenever the borders overflow, their fitted widths fill the extent exactly.
        if (c.first + c.second > c.extent) {
            EXPECT_EQ(a + b, c.extent) << c.name;
        }
    }
}

TEST(NinePart, PartsOfABorderedPicture)
{
    // P1 (0,0), P2 (4,4), P3 (12,12), P4 (16,16) drawn 20 x 10 at (100, 50).
    auto layout = layout_nine_parts(Rect { 100, 50, 120, 60 }, { 0, 0 }, { 4, 4 }, { 12, 12 }, { 16, 16 });
    ASSERT_EQ(layout.count, 9);
    struct Want {
        PicturePart::Kind kind;
        Rect dest;
        platform::Point source;
        platform::Size source_size;
    };
    // The expected order is the four corners, then the left and right edges, the top and bottom
    // edges, and finally the middle.
    const Want wants[] = {
        { PicturePart::Corner, { 100, 50, 104, 54 }, { 0, 0 }, { 4, 4 } },
        { PicturePart::Corner, { 116, 50, 120, 54 }, { 12, 0 }, { 4, 4 } },
        { PicturePart::Corner, { 100, 56, 104, 60 }, { 0, 12 }, { 4, 4 } },
        { PicturePart::Corner, { 116, 56, 120, 60 }, { 12, 12 }, { 4, 4 } },
        { PicturePart::Edge, { 100, 54, 104, 56 }, { 0, 4 }, { 4, 8 } },
        { PicturePart::Edge, { 116, 54, 120, 56 }, { 12, 4 }, { 4, 8 } },
        { PicturePart::Edge, { 104, 50, 116, 54 }, { 4, 0 }, { 8, 4 } },
        { PicturePart::Edge, { 104, 56, 116, 60 }, { 4, 12 }, { 8, 4 } },
        { PicturePart::Middle, { 104, 54, 116, 56 }, { 4, 4 }, { 8, 8 } },
    };
    for (int i = 0; i < 9; ++i) {
        const auto& part = layout.parts[size_t(i)];
        EXPECT_EQ(part.kind, wants[i].kind) << i;
        EXPECT_EQ(part.dest, wants[i].dest) << i;
        EXPECT_EQ(part.source, wants[i].source) << i;
        EXPECT_EQ(part.source_size, wants[i].source_size) << i;
    }
}

TEST(NinePart, PartsWithoutAreaAreLeftOut)
{
    // Drawn 5 wide: the borders take the whole width, so no top, bottom or
    // middle part remains.
    auto narrow = layout_nine_parts(Rect { 0, 0, 5, 16 }, { 0, 0 }, { 4, 4 }, { 12, 12 }, { 16, 16 });
    EXPECT_EQ(narrow.count, 6);
    for (int i = 0; i < narrow.count; ++i)
        EXPECT_NE(narrow.parts[size_t(i)].kind, PicturePart::Middle);
    // A whole-image picture has only a middle.
    auto plain = layout_nine_parts(Rect { 0, 0, 30, 30 }, { 0, 0 }, { 0, 0 }, { 8, 8 }, { 8, 8 });
    ASSERT_EQ(plain.count, 1);
    EXPECT_EQ(plain.parts[0].kind, PicturePart::Middle);
}
