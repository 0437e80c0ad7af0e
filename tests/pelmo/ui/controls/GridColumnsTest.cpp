// Column boundaries: fixed widths, and weights sharing what is left.

#include <gtest/gtest.h>

#include "pelmo/ui/GridColumns.h"

using pelmo::column_boundaries;

// Positive widths are fixed pixels and negative ones are weights that share what the fixed columns
// leave. In the first case, 300 less 100 leaves 200, which splits 1 to 3 as 50 and 150, so the
// boundaries run 0, 100, 150, 300.
TEST(GridColumns, FixedWidthsAndWeightsFillTheBody)
{
    struct Case {
        const char* name;
        std::vector<int> widths;
        int body;
        std::vector<int> boundaries;
    };
    const Case cases[] = {
        { "the last weighted column takes the remainder", { 100, -1, -3 }, 300, { 0, 100, 150, 300 } },
        { "rounding left over goes to the last weight", { -1, -1, -1 }, 100, { 0, 33, 66, 100 } },
        { "a weight before a fixed column", { -1, 50 }, 200, { 0, 150, 200 } },
        { "fixed columns only", { 10, 20 }, 500, { 0, 10, 30 } },
        { "a body narrower than the fixed widths", { 100, -1, 100 }, 150, { 0, 100, 100, 200 } },
        { "no columns", {}, 300, { 0 } },
    };
    for (const Case& c : cases) {
        // Names the failing case in the output.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(column_boundaries(c.widths, c.body), c.boundaries);
    }
}
