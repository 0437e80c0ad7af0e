// Any bytes as an Ogg Opus file: refused cleanly, or read, seeked and
// pumped within the reader's promises (see ReaderFuzz.h).
//
// Every Ogg page carries a checksum, and a page that fails it never reaches
// the decoder; mutations would hardly get past it. So for every other input
// (those of even length) the checksums of the pages found in it are set
// right first, and the changed bytes are decoded.

#include "audio/readers/FileReaderOpus.h"
#include "fuzz/common/ReaderFuzz.h"

#include <array>
#include <vector>

namespace {

// The Ogg checksum: CRC-32 with polynomial 0x04C11DB7, not reflected,
// starting at 0, over the page with its checksum field zeroed.
uint32_t ogg_crc(const uint8_t* bytes, size_t n)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t {};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k)
                r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i)
        crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[i]) & 0xFF];
    return crc;
}

// A page: "OggS", version, flags, granule (8), serial (4), sequence (4),
// checksum (4, at 22), segment count (at 26), the lacing values, the body.
void fix_page_checksums(std::vector<uint8_t>& data)
{
    for (size_t at = 0; at + 27 <= data.size(); ++at) {
        if (data[at] != 'O' || data[at + 1] != 'g' || data[at + 2] != 'g' || data[at + 3] != 'S')
            continue;
        const size_t header = 27 + size_t(data[at + 26]);
        if (at + header > data.size())
            continue;
        size_t body = 0;
        for (size_t i = at + 27; i < at + header; ++i)
            body += data[i];
        if (at + header + body > data.size())
            continue;
        std::fill(data.begin() + long(at) + 22, data.begin() + long(at) + 26, uint8_t(0));
        const uint32_t crc = ogg_crc(data.data() + at, header + body);
        for (int i = 0; i < 4; ++i)
            data[at + 22 + size_t(i)] = uint8_t(crc >> (8 * i));
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size % 2 == 1) {
        tonaro::fuzz::check_reader<tonaro::FileReaderOpus>("opus", data, size);
        return 0;
    }
    std::vector<uint8_t> fixed(data, data + size);
    fix_page_checksums(fixed);
    tonaro::fuzz::check_reader<tonaro::FileReaderOpus>("opus", fixed.data(), fixed.size());
    return 0;
}
