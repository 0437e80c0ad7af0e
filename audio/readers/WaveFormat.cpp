#include "audio/readers/WaveFormat.h"

#include "audio/readers/ByteSpanReader.h"
#include "pelmo/system/File.h"

#include <algorithm>
#include <cstring>

namespace tonaro {

namespace {

bool tag_is(const char (&have)[4], const char* want) { return std::memcmp(have, want, 4) == 0; }

bool decode(ByteSpanReader& in, RiffHeaderLayout& out)
{
    return in.tag(out.riff) && in.u32(out.riff_size) && in.tag(out.wave);
}

bool decode(ByteSpanReader& in, ChunkHeaderLayout& out) { return in.tag(out.tag) && in.u32(out.size); }

bool decode(ByteSpanReader& in, FmtCoreLayout& out)
{
    return in.u16(out.format_tag) && in.u16(out.channels) && in.u32(out.rate)
        && in.u32(out.average_bytes_per_second) && in.u16(out.block_align) && in.u16(out.bits);
}

template <typename Layout> bool read_layout(pelmo::File& file, Layout& out)
{
    uint8_t bytes[sizeof(Layout)];
    if (!read_exact(file, bytes, sizeof bytes))
        return false;
    ByteSpanReader in(bytes);
    return decode(in, out);
}

}

bool read_exact(pelmo::File& file, uint8_t* out, uint32_t n) { return file.read(out, n) == n; }

namespace {

bool is_tag_character(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ';
}

// Whether a chunk header can start at `at`: a four-character code of
// letters, digits and blanks (not starting with a blank), and a payload that
// fits the file; a "data" chunk's size is not held to that, as recorders
// cut short leave it wrong.
bool plausible_chunk_at(pelmo::File& file, uint64_t at, uint64_t file_size)
{
    ChunkHeaderLayout header;
    if (at + sizeof header > file_size || !file.seek(at) || !read_layout(file, header))
        return false;
    if (header.tag[0] == ' ' || !std::all_of(std::begin(header.tag), std::end(header.tag), is_tag_character))
        return false;
    return tag_is(header.tag, "data") || at + sizeof header + header.size <= file_size;
}

}

uint64_t next_chunk_start(pelmo::File& file, uint64_t payload_end, uint32_t size)
{
    // RIFF: a chunk of odd size is followed by a pad byte, so every chunk
    // starts on an even offset. Some writers leave the pad byte out; their
    // next chunk starts right at the payload's end, which shows as a
    // plausible header there and none one byte further.
    if (size % 2 == 0)
        return payload_end;
    const uint64_t file_size = file.size();
    const uint64_t padded = payload_end + 1;
    if (!plausible_chunk_at(file, padded, file_size) && plausible_chunk_at(file, payload_end, file_size))
        return payload_end;
    return padded;
}

bool find_chunk(pelmo::File& file, const char (&tag)[5], uint32_t& size)
{
    const uint64_t file_size = file.size();
    for (;;) {
        ChunkHeaderLayout header;
        if (!read_layout(file, header))
            return false;
        if (std::memcmp(header.tag, tag, 4) == 0) {
            size = header.size;
            return true;
        }
        // Positions only grow and never pass the end, so the search ends.
        const uint64_t payload_end = uint64_t(file.tell()) + header.size;
        if (payload_end > file_size)
            return false;
        const uint64_t next = next_chunk_start(file, payload_end, header.size);
        if (next > file_size || !file.seek(next))
            return false;
    }
}

bool WaveFormat::read_fmt_bytes(pelmo::File& file, uint8_t* out, uint32_t n)
{
    if (n > m_fmt_left || !read_exact(file, out, n))
        return false;
    m_fmt_left -= n;
    return true;
}

bool WaveFormat::read_fact(pelmo::File& file, uint32_t& sample_count)
{
    uint32_t size = 0;
    uint8_t bytes[4];
    if (!find_chunk(file, "fact", size))
        return false;
    const uint64_t payload = file.tell();
    if (!read_exact(file, bytes, sizeof bytes))
        return false;
    ByteSpanReader in(bytes);
    if (!in.u32(sample_count))
        return false;
    // The search for "data" goes on behind the whole chunk, however long
    // its writer made it.
    if (size > sizeof bytes) {
        const uint64_t next = next_chunk_start(file, payload + size, size);
        if (next > file.size() || !file.seek(next))
            return false;
    }
    return true;
}

bool WaveFormat::parse(pelmo::File& file)
{
    if (!file.is_open() || !file.seek(0))
        return false;

    RiffHeaderLayout riff;
    if (!read_layout(file, riff) || !tag_is(riff.riff, "RIFF") || !tag_is(riff.wave, "WAVE"))
        return false;
    riff_size = riff.riff_size;

    // "fmt " must be the first chunk.
    ChunkHeaderLayout fmt;
    if (!read_layout(file, fmt) || !tag_is(fmt.tag, "fmt "))
        return false;
    fmt_size = fmt.size;

    FmtCoreLayout core;
    if (fmt_size < sizeof core || !read_layout(file, core))
        return false;
    format_tag = core.format_tag;
    channels = core.channels;
    rate = core.rate;
    average_bytes_per_second = core.average_bytes_per_second;
    block_align = core.block_align;
    bits = core.bits;

    m_fmt_left = fmt_size - sizeof core;
    if (!read_extension(file))
        return false;
    if (m_fmt_left > 0 && file.skip(m_fmt_left) != m_fmt_left)
        return false;
    m_fmt_left = 0;
    if (fmt_size % 2 != 0 && !file.seek(next_chunk_start(file, file.tell(), fmt_size)))
        return false;

    if (!read_extra(file))
        return false;

    if (!find_chunk(file, "data", data_size))
        return false;
    data_start = file.tell();
    return true;
}

}
