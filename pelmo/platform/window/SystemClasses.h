#pragma once
// Inside the window layer: the classes the platform always has ("EDIT"),
// registered on their first use.

#include <string_view>

namespace pelmo::platform::detail {

// True when `name` is a system class (now registered).
bool register_system_class(std::u16string_view name);

}
