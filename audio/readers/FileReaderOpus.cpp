#include "audio/readers/FileReaderOpus.h"

#include <opusfile.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <limits>
#include <vector>

namespace tonaro {

namespace {

constexpr int32_t max_frames_per_read = 8192;
// Enough for the first Ogg page of any Opus stream: a 27-byte page header,
// up to 255 lacing values and the ID header with a channel map of up to
// 255 channels.
constexpr size_t probe_bytes = 1024;
// Holes read past in one read() before it gives up.
constexpr int max_holes_per_read = 64;
// A seek starts decoding this far before its target, on top of the 80 ms
// the library itself decodes ahead: libopus needs about 0.3 s to settle
// (its first 100 ms after a seek differ from a straight decode by as much
// as -26 dB), and with this the audio at the target is the same as when
// playing through.
constexpr int32_t seek_preroll = 19200;

pelmo::File& file_of(void* stream) { return *static_cast<pelmo::File*>(stream); }

int read_callback(void* stream, unsigned char* buffer, int bytes)
{
    return bytes <= 0 ? 0 : int(file_of(stream).read(buffer, size_t(bytes)));
}

int seek_callback(void* stream, opus_int64 offset, int whence)
{
    pelmo::File& file = file_of(stream);
    int64_t target = offset;
    if (whence == SEEK_CUR)
        target += file.tell();
    else if (whence == SEEK_END)
        target += file.size();
    if (target < 0)
        return -1;
    return file.seek(uint64_t(target)) ? 0 : -1;
}

opus_int64 tell_callback(void* stream) { return file_of(stream).tell(); }

}

FileReaderOpus::FileReaderOpus(std::u16string_view path)
    : FileReader(path)
{
    pelmo::ScopedLock guard(lock());
    if (!open_stream() && m_file) {
        op_free(m_file);
        m_file = nullptr;
    }
    set_open(m_file != nullptr);
}

bool FileReaderOpus::open_stream()
{
    if (!file().is_open())
        return false;
    // A cheap look at the first page keeps the library from searching
    // other kinds of file for Ogg pages.
    std::vector<unsigned char> head(probe_bytes);
    head.resize(file().read(head.data(), head.size()));
    OpusHead first {};
    if (op_test(&first, head.data(), head.size()) != 0 || !file().seek(0))
        return false;
    // The reader closes its File itself.
    const OpusFileCallbacks callbacks { read_callback, seek_callback, tell_callback, nullptr };
    m_file = op_open_callbacks(&file(), &callbacks, nullptr, 0, nullptr);
    if (!m_file || !choose_channels())
        return false;
    m_total = std::max<int64_t>(op_pcm_total(m_file, -1), 0);
    StreamFacts facts;
    facts.channels = m_channels;
    facts.bits = 16;
    facts.rate = decode_rate;
    facts.bitrate = std::max(op_bitrate(m_file, -1), opus_int32(0));
    facts.size = m_total;
    facts.units_per_second = decode_rate;
    set_facts(facts);
    return true;
}

FileReaderOpus::~FileReaderOpus()
{
    pelmo::ScopedLock guard(lock());
    if (m_file)
        op_free(m_file);
}

bool FileReaderOpus::choose_channels()
{
    const int links = op_link_count(m_file);
    if (links < 1)
        return false;
    const OpusHead* first = op_head(m_file, 0);
    if (!first)
        return false;
    m_channels = first->channel_count;
    for (int link = 1; link < links; ++link) {
        const OpusHead* head = op_head(m_file, link);
        if (!head)
            return false;
        if (head->channel_count != m_channels)
            m_downmix = true;
    }
    if (m_channels < 1)
        return false;
    if (m_channels > 2)
        m_downmix = true;
    if (m_downmix)
        m_channels = 2;
    return true;
}

Chunk FileReaderOpus::read(int32_t n)
{
    pelmo::ScopedLock guard(lock());
    if (!m_file || n <= 0)
        return Chunk();
    for (int holes = 0; !m_ended && m_position < m_total && holes <= max_holes_per_read;) {
        const int32_t frames
            = static_cast<int32_t>(std::min<int64_t>({ n, max_frames_per_read, m_total - m_position }));
        Chunk buffer = Chunk::sized(uint32_t(frames * m_channels * 2));
        auto* samples = reinterpret_cast<opus_int16*>(buffer.writable());
        const int values = frames * m_channels;
        const int got
            = m_downmix ? op_read_stereo(m_file, samples, values) : op_read(m_file, samples, values, nullptr);
        if (got == OP_HOLE) {
            ++holes;
            continue;
        }
        if (got <= 0)
            break;
        // Where the library says these frames lie: after a hole it is ahead
        // of the position, after damage it may even be behind it.
        const int64_t end = std::min<int64_t>(op_pcm_tell(m_file), m_total);
        const int64_t start = end - got;
        const int64_t from = std::max<int64_t>(start, m_position);
        if (end <= from)
            continue;
        const uint32_t frame_bytes = uint32_t(m_channels * 2);
        Chunk chunk
            = Chunk::slice(buffer, uint32_t(from - start) * frame_bytes, uint32_t(end - from) * frame_bytes);
        // opusfile's samples are native-endian; the pipeline's are little-endian.
        if constexpr (std::endian::native == std::endian::big) {
            uint8_t* bytes = chunk.writable();
            for (uint32_t i = 0; i + 1 < chunk.length(); i += 2)
                std::swap(bytes[i], bytes[i + 1]);
        }
        chunk.set_format(m_channels, 16, decode_rate);
        m_position = end;
        return chunk;
    }
    m_ended = true;
    return Chunk();
}

int32_t FileReaderOpus::pump_request(int64_t units_left)
{
    return static_cast<int32_t>(std::min<int64_t>(units_left, INT32_MAX));
}

bool FileReaderOpus::is_end()
{
    pelmo::ScopedLock guard(lock());
    return !m_file || m_ended || m_position >= m_total;
}

int64_t FileReaderOpus::position()
{
    pelmo::ScopedLock guard(lock());
    return m_position;
}

void FileReaderOpus::seek(int64_t units)
{
    pelmo::ScopedLock guard(lock());
    if (!m_file)
        return;
    m_position = std::clamp<int64_t>(units, 0, m_total);
    m_ended = false;
    if (m_position >= m_total)
        return;
    const int64_t start = std::max<int64_t>(m_position - seek_preroll, 0);
    if (op_pcm_seek(m_file, start) != 0) {
        m_ended = true;
        return;
    }
    // Decode up to the target and drop it, never asking for more than is
    // left before it. A damaged stream (a hole, a read error, timestamps
    // that jump) lands on the target itself instead, unsettled.
    std::vector<opus_int16> scratch;
    for (int holes = 0;;) {
        const int64_t at = op_pcm_tell(m_file);
        if (at == m_position)
            return;
        if (at < start || at > m_position || holes > max_holes_per_read)
            break;
        scratch.resize(size_t(std::min<int64_t>(m_position - at, max_frames_per_read) * m_channels));
        const int values = int(scratch.size());
        const int got = m_downmix ? op_read_stereo(m_file, scratch.data(), values)
                                  : op_read(m_file, scratch.data(), values, nullptr);
        if (got == OP_HOLE)
            ++holes;
        else if (got <= 0)
            break;
    }
    m_ended = op_pcm_seek(m_file, m_position) != 0;
}

}
