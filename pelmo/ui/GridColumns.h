#pragma once
// The column boundaries of a grid: a width of 0 or more is fixed, a
// negative width is a weight that shares out what the fixed columns leave
// of the body. The last weighted column takes the remainder, so that the
// columns exactly fill the body. Example: widths 100, -1 and -3 in a body
// 300 wide give the boundaries 0, 100, 150 and 300.

#include <vector>

namespace pelmo {

// Column count + 1 boundaries, the first 0.
std::vector<int> column_boundaries(const std::vector<int>& widths, int body_width);

// The sum of the fixed widths.
int fixed_columns_width(const std::vector<int>& widths);

}
