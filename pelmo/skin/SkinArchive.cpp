#include "pelmo/skin/SkinArchive.h"

#include "pelmo/system/ByteReader.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"

#include <algorithm>
#include <array>
#include <string>

namespace pelmo {

void SkinArchive::open(std::u16string_view path)
{
    m_path = std::u16string(path);
    m_file.open(path, File::Read);
    m_file_size = m_file.size();
    m_next_header = 0;
    m_entry_start = 0;
    m_entry_size = 0;
    m_position = 0;
    m_at_end = false;
}

// One read for the fixed part of the header and one for the name: the
// listing runs for every picture lookup, so it keeps its system calls few.
std::u16string SkinArchive::next_entry()
{
    // Whatever happens below, the previous member is no longer selected.
    m_entry_start = 0;
    m_entry_size = 0;
    m_position = 0;
    if (!m_file.is_open() || m_at_end || !m_file.seek(m_next_header))
        return {};

    std::array<uint8_t, ZipLocalHeader::Size> fixed {};
    size_t got = m_file.read(fixed.data(), fixed.size());
    ByteReader reader(fixed);
    if (got < 4 || reader.u32_le_at(0) != ZipLocalHeader::Signature)
        return {};
    if (got < 4 + ZipLocalHeader::SkippedFields)
        return {};
    // Sizes and lengths that the file cuts short read as 0.
    std::fill(fixed.begin() + got, fixed.end(), 0);
    ZipLocalHeader header;
    header.compressed_size = *reader.u32_le_at(18);
    header.uncompressed_size = *reader.u32_le_at(22);
    header.name_length = *reader.u16_le_at(26);
    header.extra_length = *reader.u16_le_at(28);
    if (got < fixed.size() && !m_file.seek(m_next_header + uint32_t(got)))
        return {};

    std::string narrow_name(header.name_length, '\0');
    if (m_file.read(narrow_name.data(), narrow_name.size()) != narrow_name.size())
        return {};
    uint64_t data_start = uint64_t(m_next_header) + got + header.name_length + header.extra_length;
    if (data_start > m_file_size)
        return {}; // the extra field runs past the end of the file
    // A compressed member ends the listing: nothing after it is visible.
    if (header.compressed_size != header.uncompressed_size)
        return {};

    uint64_t next = data_start + header.uncompressed_size;
    if (next > UINT32_MAX)
        m_at_end = true; // no later header can be addressed
    else
        m_next_header = uint32_t(next);
    m_entry_start = uint32_t(data_start);
    m_entry_size = header.uncompressed_size;
    m_position = 0;
    return to_wide(narrow_name);
}

bool SkinArchive::find_entry(std::u16string_view name)
{
    m_next_header = 0;
    m_at_end = false;
    for (;;) {
        std::u16string entry = next_entry();
        if (entry.empty())
            return false;
        if (paths_equal(entry, name))
            return true;
    }
}

size_t SkinArchive::read(void* buffer, size_t n)
{
    n = std::min<size_t>(n, m_entry_size - m_position);
    if (n == 0 || !m_file.seek(m_entry_start + m_position))
        return 0;
    size_t got = m_file.read(buffer, n);
    m_position += uint32_t(got);
    return got;
}

uint32_t SkinArchive::skip(uint32_t n)
{
    // Never past the member's end nor past the end of the file.
    uint64_t here = uint64_t(m_entry_start) + m_position;
    uint64_t in_file = m_file_size > here ? m_file_size - here : 0;
    uint32_t moved = uint32_t(std::min<uint64_t>({ n, m_entry_size - m_position, in_file }));
    m_position += moved;
    return moved;
}

bool SkinArchive::seek(uint32_t position)
{
    if (!m_file.is_open() || position > m_entry_size)
        return false;
    m_position = position;
    return true;
}

std::vector<uint8_t> SkinArchive::read_all(bool* complete)
{
    // Allocate only what the file can really deliver, not what the header claims.
    uint64_t in_file = m_file_size > m_entry_start ? m_file_size - m_entry_start : 0;
    uint32_t wanted = m_entry_size - m_position;
    std::vector<uint8_t> bytes(size_t(std::min<uint64_t>(wanted, in_file)));
    bytes.resize(read(bytes.data(), bytes.size()));
    if (complete)
        *complete = bytes.size() == wanted;
    return bytes;
}

std::optional<std::vector<uint8_t>> SkinArchive::read_member(std::u16string_view archive_path,
    std::u16string_view member)
{
    SkinArchive archive(archive_path);
    if (!archive.find_entry(member))
        return std::nullopt;
    bool complete = false;
    std::vector<uint8_t> bytes = archive.read_all(&complete);
    if (!complete)
        return std::nullopt;
    return bytes;
}

}
