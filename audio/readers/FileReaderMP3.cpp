#include "audio/readers/FileReaderMP3.h"

#include "pelmo/system/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tonaro {

FileReaderMP3::FileReaderMP3(std::u16string_view path)
    : FileReader(path)
{
    pelmo::ScopedLock guard(lock());
    set_open(open_stream());
    StreamFacts facts;
    facts.channels = m_first.channels;
    facts.bits = 16;
    facts.rate = m_first.sample_rate;
    facts.bitrate = m_bitrate;
    facts.size = m_file_size;
    facts.units_per_second = m_bytes_per_second;
    set_facts(facts);
}

bool FileReaderMP3::open_stream()
{
    if (!file().is_open())
        return false;
    m_file_size = int64_t(std::min<uint64_t>(file().size(), INT64_MAX));
    // An empty file stays open with nothing to read.
    if (m_file_size == 0)
        return true;
    set_open(true); // until a read fails
    if (!confirm_first_frame() || at_end())
        return false;
    take_tag_frame();
    if (!bitrate_from_tag())
        average_bitrate();
    seek_unlocked(0);
    return true;
}

FileReaderMP3::~FileReaderMP3() = default;

bool FileReaderMP3::confirm_first_frame()
{
    for (;;) {
        std::optional<FrameHeader> candidate = find_sync();
        if (!candidate) {
            read_more();
            if (at_end() || !is_open())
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
        if (at_end() || !is_open())
            return false;
    }
}

void FileReaderMP3::take_tag_frame()
{
    // The confirmed frame lies right before the parse position, the header
    // that confirmed it at the parse position.
    const int32_t start = m_parse - m_first.frame_length;
    std::optional<Mp3TagFrame> tag
        = parse_tag_frame(m_first, std::span<const uint8_t>(m_window + start, size_t(m_window_end - start)));
    if (!tag)
        return;
    std::optional<FrameHeader> audio
        = parse_header(std::span<const uint8_t>(m_window + m_parse, size_t(m_window_end - m_parse)));
    if (!audio)
        return;
    m_tag = tag;
    m_tag_length = m_first.frame_length;
    m_first = *audio;
    m_first_offset = parse_offset();
}

bool FileReaderMP3::bitrate_from_tag()
{
    if (!m_tag || !m_tag->variable_bitrate() || !m_tag->frames || *m_tag->frames == 0)
        return false;
    // The audio's bytes: the tag's count less the tag frame, where that
    // fits the file; else everything behind the tag frame.
    const int64_t behind_tag = int64_t(m_file_size) - m_first_offset;
    int64_t bytes = behind_tag;
    if (m_tag->bytes && int64_t(*m_tag->bytes) > m_tag_length
        && int64_t(*m_tag->bytes) - m_tag_length <= behind_tag)
        bytes = int64_t(*m_tag->bytes) - m_tag_length;
    const double seconds = double(*m_tag->frames) * m_first.samples / m_first.sample_rate;
    const double bits_per_second = double(bytes) * 8 / seconds;
    // A count that makes the mean leave the bitrates the stream can have
    // is no count of this stream's frames.
    const BitrateRange range = bitrate_range(m_first);
    if (!(bits_per_second >= range.lowest * 1000.0 && bits_per_second <= range.highest * 1000.0))
        return false;
    m_bytes_per_second = double(bytes) / seconds;
    m_bitrate = int32_t(std::lround(bits_per_second));
    m_first.kbps = int32_t(std::lround(bits_per_second / 1000));
    return true;
}

void FileReaderMP3::average_bitrate()
{
    // Up to 20 points of the file, one per 100000 bytes: a variable-bitrate
    // file reports its mean rate, not its first frame's.
    const int32_t points = static_cast<int32_t>(std::min<int64_t>(m_file_size / 100000, 20));
    int32_t sum = m_first.kbps;
    int32_t count = 1;
    for (int32_t i = 1; i < points; ++i) {
        seek_unlocked(m_file_size * i / points);
        std::optional<FrameHeader> header = find_next();
        if (header && is_open()) {
            ++count;
            sum += header->kbps;
        }
    }
    m_first.kbps = (sum + count / 2) / count;
    m_bitrate = m_first.kbps * 1000;
    m_bytes_per_second = m_bitrate / 8.0;
}

bool FileReaderMP3::at_end() const { return parse_offset() >= m_file_size - 4; }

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
    while (is_open()) {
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
    const int32_t want
        = static_cast<int32_t>(std::min<int64_t>(m_file_size - m_consumed, window_size - unparsed));
    const int32_t got = want > 0 ? int32_t(file().read(m_window + unparsed, size_t(want))) : 0;
    if (is_open() && got < want) {
        pelmo::log() << u"FileReaderMP3::read_more error=" << file().last_error() << u"\n";
        set_open(false);
    }
    m_consumed += got;
    m_window_end = unparsed + got;
    m_parse = 0;
    return got != 0;
}

void FileReaderMP3::seek_unlocked(int64_t offset)
{
    m_consumed = std::min(std::max(offset, m_first_offset), m_file_size);
    file().seek(uint64_t(m_consumed));
    m_window_end = 0;
    m_parse = 0;
}

Chunk FileReaderMP3::read(int32_t)
{
    pelmo::ScopedLock guard(lock());
    if (!is_open())
        return Chunk();
    std::optional<FrameHeader> header = find_next();
    if (!header || !is_open() || at_end())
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
    chunk.set_coded_bytes(uint32_t(frame_length));
    m_parse = std::min(m_parse + frame_length, m_window_end);
    return chunk;
}

int32_t FileReaderMP3::pump_request(int64_t) { return 1; }

bool FileReaderMP3::is_end()
{
    pelmo::ScopedLock guard(lock());
    return !is_open() || at_end();
}

int64_t FileReaderMP3::position()
{
    pelmo::ScopedLock guard(lock());
    return parse_offset();
}

void FileReaderMP3::seek(int64_t units)
{
    pelmo::ScopedLock guard(lock());
    seek_unlocked(units);
}

FrameHeader FileReaderMP3::first_header()
{
    pelmo::ScopedLock guard(lock());
    return m_first;
}

std::optional<Mp3TagFrame> FileReaderMP3::tag_frame()
{
    pelmo::ScopedLock guard(lock());
    return m_tag;
}

}
