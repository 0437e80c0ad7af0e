#include "audio/readers/FileReaderMP3.h"

#include "pelmo/system/Log.h"

#include <algorithm>
#include <cstring>

namespace tonaro {

namespace {

// ISO/IEC 11172-3 (MPEG-1) and 13818-3 (MPEG-2 low sampling frequencies,
// shared by MPEG-2.5) bitrates in kbit/s, by bitrate index. Index 0 (free
// format) and 15 (forbidden) are never looked up.
constexpr int32_t mpeg1_kbps[3][16] = {
    { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0 }, // Layer I
    { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0 },    // Layer II
    { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 },     // Layer III
};
constexpr int32_t lsf_kbps[2][16] = {
    { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0 }, // Layer I
    { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 },      // Layers II, III
};
// Sample rates by version (1, 2, 2.5) and sample-rate index.
constexpr int32_t sample_rates[3][4] = {
    { 44100, 48000, 32000, 0 },
    { 22050, 24000, 16000, 0 },
    { 11025, 12000, 8000, 0 },
};

}

std::optional<FrameHeader> parse_header(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 4)
        return std::nullopt;
    const uint32_t h = uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
    const uint32_t layer_bits = (h >> 17) & 3;
    const uint32_t bitrate_index = (h >> 12) & 15;
    const uint32_t rate_index = (h >> 10) & 3;
    if ((h & 0xFFE00000u) != 0xFFE00000u || layer_bits == 0 || bitrate_index == 0 || bitrate_index == 15
        || rate_index == 3)
        return std::nullopt;

    FrameHeader header;
    header.version = !(h & (1u << 20)) ? 3 : (h & (1u << 19)) ? 1 : 2;
    header.layer = 4 - int32_t(layer_bits);
    header.channels = ((h >> 6) & 3) == 3 ? 1 : 2;
    header.sample_rate = sample_rates[header.version - 1][rate_index];
    header.kbps = header.version == 1 ? mpeg1_kbps[header.layer - 1][bitrate_index]
                                      : lsf_kbps[header.layer == 1 ? 0 : 1][bitrate_index];
    if (header.sample_rate == 0 || header.kbps == 0)
        return std::nullopt;

    // Frame lengths in bytes: Layer I counts 4-byte slots of 384 samples;
    // Layer II (and Layer III of MPEG-1) has 1152 samples; Layer III at the
    // low sampling frequencies has 576.
    const int32_t padding = (h >> 9) & 1;
    if (header.layer == 1) {
        header.samples = 384;
        header.frame_length = (12000 * header.kbps / header.sample_rate + padding) * 4;
    } else if (header.layer == 2 || header.version == 1) {
        header.samples = 1152;
        header.frame_length = 144000 * header.kbps / header.sample_rate + padding;
    } else {
        header.samples = 576;
        header.frame_length = 72000 * header.kbps / header.sample_rate + padding;
    }
    return header;
}

bool same_stream(const FrameHeader& a, const FrameHeader& b)
{
    return a.version == b.version && a.layer == b.layer && a.sample_rate == b.sample_rate && a.samples == b.samples
        && a.channels == b.channels;
}

FileReaderMP3::FileReaderMP3(std::u16string_view path)
    : FileReader(path)
{
    pelmo::ScopedLock guard(lock());
    m_valid = file().is_open();
    if (!m_valid)
        return;
    m_file_size = int32_t(std::min<uint32_t>(file().size(), INT32_MAX));
    // An empty file stays open with nothing to read.
    if (m_file_size == 0)
        return;
    if (!confirm_first_frame() || at_end()) {
        m_valid = false;
        return;
    }
    average_bitrate();
    seek_unlocked(0);
    m_valid = true;
}

FileReaderMP3::~FileReaderMP3() = default;

bool FileReaderMP3::confirm_first_frame()
{
    for (;;) {
        std::optional<FrameHeader> candidate = find_sync();
        if (!candidate) {
            read_more();
            if (at_end() || !m_valid)
                return false;
            continue;
        }
        // The candidate and the header one frame length behind it must both
        // be in the window.
        read_more(candidate->frame_length + 4);
        const int32_t start = m_parse;
        const int32_t next = start + candidate->frame_length;
        if (next < m_window_end - 4) {
            std::optional<FrameHeader> second
                = parse_header(std::span<const uint8_t>(m_window + next, size_t(m_window_end - next)));
            if (second && same_stream(*candidate, *second)) {
                m_first = *candidate;
                m_first_offset = parse_offset();
                m_parse = next;
                return true;
            }
        }
        // Not confirmed: the search goes on right behind the candidate, so a
        // real first frame that the false one overlapped is still found.
        m_parse = start + 1;
        if (at_end() || !m_valid)
            return false;
    }
}

void FileReaderMP3::average_bitrate()
{
    // Up to 20 points of the file, one per 100000 bytes: a variable-bitrate
    // file reports its mean rate, not its first frame's.
    const int32_t points = std::min(m_file_size / 100000, 20);
    int32_t sum = m_first.kbps;
    int32_t count = 1;
    for (int32_t i = 1; i < points; ++i) {
        seek_unlocked(int32_t(int64_t(m_file_size) * i / points));
        std::optional<FrameHeader> header = find_next();
        if (header && m_valid) {
            ++count;
            sum += header->kbps;
        }
    }
    m_first.kbps = (sum + count / 2) / count;
}

bool FileReaderMP3::at_end() const
{
    return parse_offset() >= m_file_size - 4;
}

std::optional<FrameHeader> FileReaderMP3::find_sync()
{
    while (m_parse < m_window_end - 4) {
        std::optional<FrameHeader> header
            = parse_header(std::span<const uint8_t>(m_window + m_parse, size_t(m_window_end - m_parse)));
        if (header)
            return header;
        ++m_parse;
    }
    return std::nullopt;
}

std::optional<FrameHeader> FileReaderMP3::find_next()
{
    while (m_valid) {
        if (at_end())
            return std::nullopt;
        read_more();
        std::optional<FrameHeader> header = find_sync();
        if (header) {
            if (same_stream(*header, m_first))
                return header;
            ++m_parse;
        }
    }
    return std::nullopt;
}

bool FileReaderMP3::read_more(int32_t keep_at_least)
{
    const int32_t unparsed = std::max(m_window_end - m_parse, 0);
    if (unparsed >= keep_at_least)
        return true;
    if (unparsed > 0)
        std::memmove(m_window, m_window + m_parse, size_t(unparsed));
    const int32_t want = std::min(m_file_size - m_consumed, window_size - unparsed);
    const int32_t got = want > 0 ? int32_t(file().read(m_window + unparsed, size_t(want))) : 0;
    if (m_valid && got < want) {
        pelmo::log() << u"FileReaderMP3::read_more error=" << file().last_error() << u"\n";
        m_valid = false;
    }
    m_consumed += got;
    m_window_end = unparsed + got;
    m_parse = 0;
    return got != 0;
}

void FileReaderMP3::seek_unlocked(int32_t offset)
{
    m_consumed = std::min(std::max(offset, m_first_offset), m_file_size);
    file().seek(uint32_t(m_consumed));
    m_window_end = 0;
    m_parse = 0;
}

Chunk FileReaderMP3::read(int32_t)
{
    pelmo::ScopedLock guard(lock());
    if (!m_valid)
        return Chunk();
    std::optional<FrameHeader> header = find_next();
    if (!header || !m_valid || at_end())
        return Chunk();

    // The frame and what follows it, so a decoder may look past its end;
    // a frame cut short by the end of the file is padded with zeros.
    const int32_t frame_length = header->frame_length;
    const int32_t wanted = std::max(refill_below, frame_length + frame_guard);
    if (m_window_end - m_parse < wanted)
        read_more(wanted);
    const int32_t available = std::min(wanted, m_window_end - m_parse);
    const int32_t length = std::max(available, frame_length + frame_guard);
    Chunk chunk = Chunk::sized(uint32_t(length));
    uint8_t* bytes = chunk.writable();
    std::memcpy(bytes, m_window + m_parse, size_t(available));
    std::memset(bytes + available, 0, size_t(length - available));
    chunk.channels = frame_length;
    m_parse = std::min(m_parse + frame_length, m_window_end);
    return chunk;
}

int32_t FileReaderMP3::pump_request(int32_t)
{
    return 1;
}

bool FileReaderMP3::is_open()
{
    pelmo::ScopedLock guard(lock());
    return m_valid;
}

bool FileReaderMP3::is_end()
{
    pelmo::ScopedLock guard(lock());
    return !m_valid || at_end();
}

int FileReaderMP3::channels()
{
    pelmo::ScopedLock guard(lock());
    return m_first.channels;
}

int FileReaderMP3::bits()
{
    return 16;
}

int FileReaderMP3::rate()
{
    pelmo::ScopedLock guard(lock());
    return m_first.sample_rate;
}

int FileReaderMP3::bitrate()
{
    pelmo::ScopedLock guard(lock());
    return m_first.kbps * 1000;
}

int32_t FileReaderMP3::size()
{
    pelmo::ScopedLock guard(lock());
    return m_file_size;
}

int32_t FileReaderMP3::position()
{
    pelmo::ScopedLock guard(lock());
    return parse_offset();
}

void FileReaderMP3::seek(int32_t units)
{
    pelmo::ScopedLock guard(lock());
    seek_unlocked(units);
}

double FileReaderMP3::units_per_second()
{
    return bitrate() / 8.0;
}

FrameHeader FileReaderMP3::first_header()
{
    pelmo::ScopedLock guard(lock());
    return m_first;
}

}
