/*
 * Reads the whole log file as bytes, notes and skips a leading FF FE byte order mark, and decodes
 * the rest as little-endian UTF-16 units split into lines at each newline.
 */
#pragma once
// Reads the debug log file back as lines of wide text.

#include "pelmo/system/Log.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tonaro::testing {

struct LogFile {
    bool has_byte_order_mark { false };
    std::vector<std::u16string> lines;
};

inline LogFile read_log_file()
{
    std::ifstream in(pelmo::log_file_path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LogFile log;
    size_t start = 0;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        log.has_byte_order_mark = true;
        start = 2;
    }
    std::u16string line;
    // Stopping at i + 1 < size ignores a trailing odd byte; each unit is low byte first.
    for (size_t i = start; i + 1 < bytes.size(); i += 2) {
        char16_t c = static_cast<char16_t>(
            static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
        if (c == u'\n') {
            log.lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    // A last line without a closing newline is kept; a file ending in a newline adds no empty
    // line.
    if (!line.empty())
        log.lines.push_back(line);
    return log;
}

}
