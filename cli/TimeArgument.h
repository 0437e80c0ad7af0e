#pragma once
// Times on the command line: seconds ("12.5") or minutes and seconds
// ("1:02.5"), optionally hours too ("1:00:02"). Never negative.

#include <optional>
#include <string_view>

namespace tonaro {

std::optional<double> parse_time(std::string_view text);

}
