// The screenshot run (`make screenshots`): every stage and dialog at every
// screen, edition and language, into the shots folder. Not part of the
// test suite; scripts/screenshots runs it in shards and writes the index.

#include "tests/app/screenshots/ScreenTour.h"

#include <gtest/gtest.h>

using namespace tonaro::testing;

namespace tonaro::testing {
// Test names and failures show the variant in words, not its bytes.
void PrintTo(const ScreenVariant& v, std::ostream* os)
{
    *os << v.screen << " " << v.edition << " " << v.language;
}
}

class Screens : public ::testing::TestWithParam<ScreenVariant> { };

TEST_P(Screens, EveryStageAndDialog) { run_screen_tour(GetParam(), Tour::Everything); }

INSTANTIATE_TEST_SUITE_P(All, Screens, ::testing::ValuesIn(all_screen_variants()),
    [](const ::testing::TestParamInfo<ScreenVariant>& info) {
        // Test names take letters, digits and underscores only.
        return info.param.screen + "_" + info.param.edition + "_" + std::to_string(info.index);
    });
