#pragma once
// Writes a ZIP archive of stored (uncompressed) members: local headers with
// the data right behind them, then the central directory, so that common
// tools list it too. Times are fixed (1980-01-01 00:00) so that the same
// members always give the same bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace skinc {

class ZipWriter {
public:
    // `name` is the member name as stored (narrow, the skin's ANSI code page).
    void add(const std::string& name, const std::vector<uint8_t>& data);
    std::vector<uint8_t> finish() const;

private:
    struct Member {
        std::string name;
        std::vector<uint8_t> data;
    };
    std::vector<Member> m_members;
};

}
