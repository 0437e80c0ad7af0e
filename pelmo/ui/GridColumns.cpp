/*
 * Turns a row of column widths into pixel boundaries: fixed widths are added as given, and
 * negative widths share the free body width in proportion, with the last weighted column taking
 * what rounding leaves over.
 */
#include "pelmo/ui/GridColumns.h"

#include <algorithm>

namespace pelmo {

int fixed_columns_width(const std::vector<int>& widths)
{
    int fixed = 0;
    for (int width : widths) {
        if (width >= 0)
            fixed += width;
    }
    return fixed;
}

std::vector<int> column_boundaries(const std::vector<int>& widths, int body_width)
{
    long long weights = 0; // negative
    int last_weighted = -1;
    for (size_t i = 0; i < widths.size(); ++i) {
        if (widths[i] < 0) {
            weights += widths[i];
            last_weighted = int(i);
        }
    }
    // Never negative: fixed columns wider than the body leave the weighted columns zero wide.
    const int free_width = std::max(0, body_width - fixed_columns_width(widths));

    std::vector<int> boundaries { 0 };
    boundaries.reserve(widths.size() + 1);
    int position = 0;
    int shared = 0; // what the weighted columns took so far
    for (size_t i = 0; i < widths.size(); ++i) {
        if (widths[i] >= 0) {
            position += widths[i];
        } else if (int(i) == last_weighted) {
            position += free_width - shared;
        } else {
            // Both factors are negative, so the quotient is positive and truncated; widths -1 and
            // -1 in a body 5 wide give 2 here, then the last column takes 5 - 2 = 3.
            const int width = int((static_cast<long long>(free_width) * widths[i]) / weights);
            shared += width;
            position += width;
        }
        boundaries.push_back(position);
    }
    return boundaries;
}

}
