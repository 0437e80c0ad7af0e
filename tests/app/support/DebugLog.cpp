/*
 * Reads the whole log file, decodes it as UTF-16LE text, and polls that text for a wanted piece.
 */
#include "tests/app/support/DebugLog.h"

#include "pelmo/system/Text.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace tonaro::testing {

std::string read_debug_log(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string text;
    // Starts at byte 2 to step over the byte-order mark without checking it; a last odd byte is
    // dropped, and a missing file gives no bytes and empty text.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    return pelmo::to_utf8(text);
}

bool wait_debug_log(const std::filesystem::path& file, const std::string& text, double seconds)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The whole file is read and decoded again on every pass.
    while (read_debug_log(file).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}
