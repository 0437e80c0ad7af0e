#pragma once
// Who we are: the running program file and its folder, in device form.

#include <string>

namespace pelmo {

const std::u16string& app_full_name();
const std::u16string& app_path();
const std::u16string& app_name();

}
