/*
 * Builds an uncompressed ZIP archive in memory: add queues a name and its data, and finish writes,
 * for each member in added order, a local header followed by the bytes. At the same time it
 * collects the matching central directory entry in a second buffer. After the last member the
 * directory is appended, then the end record with the member count, the directory size and its
 * offset. Time and date are fixed, so the archive depends only on the names and data.
 */
#include "ZipWriter.h"

#include <zlib.h>

namespace skinc {

namespace {

constexpr uint16_t DosDate1980 = (0 << 9) | (1 << 5) | 1; // 1980-01-01

// Appends the low two bytes, least significant first; put32 calls it for the low half, then the
// high half.
void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}

void ZipWriter::add(const std::string& name, const std::vector<uint8_t>& data)
{
    m_members.push_back({ name, data });
}

std::vector<uint8_t> ZipWriter::finish() const
{
    std::vector<uint8_t> out;
    std::vector<uint8_t> directory;
    for (const Member& m : m_members) {
        uint32_t crc = uint32_t(crc32(0, m.data.data(), uInt(m.data.size())));
        // Taken before the header is written, so the directory entry can point back to it.
        uint32_t header_offset = uint32_t(out.size());
        // Local file header.
        put32(out, 0x04034B50);
        put16(out, 10); // version needed: stored
        put16(out, 0); // flags
        put16(out, 0); // method: stored
        put16(out, 0); // time
        put16(out, DosDate1980);
        put32(out, crc);
        // The compressed and uncompressed sizes are equal because the data is stored unchanged.
        put32(out, uint32_t(m.data.size()));
        put32(out, uint32_t(m.data.size()));
        put16(out, uint32_t(m.name.size()));
        put16(out, 0);
        out.insert(out.end(), m.name.begin(), m.name.end());
        out.insert(out.end(), m.data.begin(), m.data.end());
        // Central directory entry.
        put32(directory, 0x02014B50);
        put16(directory, 10);
        put16(directory, 10);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, DosDate1980);
        put32(directory, crc);
        put32(directory, uint32_t(m.data.size()));
        put32(directory, uint32_t(m.data.size()));
        put16(directory, uint32_t(m.name.size()));
        put16(directory, 0); // extra
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, header_offset);
        directory.insert(directory.end(), m.name.begin(), m.name.end());
    }
    uint32_t directory_offset = uint32_t(out.size());
    out.insert(out.end(), directory.begin(), directory.end());
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    // The entry count for this disk and the total are equal, as the archive is a single disk.
    put16(out, uint32_t(m_members.size()));
    put16(out, uint32_t(m_members.size()));
    put32(out, uint32_t(directory.size()));
    put32(out, directory_offset);
    put16(out, 0);
    return out;
}

}
