#pragma once
// The program's debug log as the tests read it from outside the process.

#include <filesystem>
#include <string>

namespace tonaro::testing {

// The log file, UTF-16LE behind its byte-order mark, as UTF-8 text (empty
// when there is none).
std::string read_debug_log(const std::filesystem::path& file);

// Until the log holds the text, looking every 20 ms; false when it did not
// within the seconds.
bool wait_debug_log(const std::filesystem::path& file, const std::string& text, double seconds);

}
