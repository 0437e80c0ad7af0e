#pragma once
// Driving the running program in a benchmark's child.

#include "tests/app/support/ProgramDriver.h"

#include <string>

namespace tonaro::bench {

// Moves the file list's selection to the row of the path with the arrow
// keys, as a person does (at most 50 steps).
void choose(testing::Session& s, const std::u16string& path);

}
