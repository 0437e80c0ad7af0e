#include "audio/readers/FileReaderFLAC.h"

#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace tonaro {

// The decoder and what its callbacks hand back to the reader.
struct FlacState {
    FLAC__StreamDecoder* decoder { nullptr };
    pelmo::File* file { nullptr };

    // From STREAMINFO.
    bool have_info { false };
    FLAC__StreamMetadata_StreamInfo info {};

    // While counting frames of a stream whose length STREAMINFO lacks:
    // the end of the furthest frame seen; nothing is converted.
    bool counting { false };
    uint64_t counted_end { 0 };

    // The last frame the decoder wrote, as 16-bit PCM, and its first sample.
    bool got_frame { false };
    Chunk frame;
    uint64_t frame_start { 0 };
};

namespace {

FlacState& state_of(void* client) { return *static_cast<FlacState*>(client); }

FLAC__StreamDecoderReadStatus read_callback(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
    void* client)
{
    if (*bytes == 0)
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    *bytes = state_of(client).file->read(buffer, *bytes);
    return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                       : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderSeekStatus seek_callback(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* client)
{
    if (offset > uint64_t(std::numeric_limits<int64_t>::max()))
        return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    return state_of(client).file->seek(offset) ? FLAC__STREAM_DECODER_SEEK_STATUS_OK
                                               : FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
}

FLAC__StreamDecoderTellStatus tell_callback(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* client)
{
    *offset = state_of(client).file->tell();
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus length_callback(const FLAC__StreamDecoder*, FLAC__uint64* length,
    void* client)
{
    *length = state_of(client).file->size();
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool eof_callback(const FLAC__StreamDecoder*, void* client)
{
    const pelmo::File& file = *state_of(client).file;
    return file.tell() >= file.size();
}

void metadata_callback(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client)
{
    FlacState& state = state_of(client);
    if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO && !state.have_info) {
        state.info = metadata->data.stream_info;
        state.have_info = true;
    }
}

void error_callback(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*)
{
    // Lost sync, a bad header or a CRC mismatch: the decoder searches for
    // the next frame by itself; the reader sees the gap in the frame numbers.
}

FLAC__StreamDecoderWriteStatus write_callback(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
    const FLAC__int32* const buffer[], void* client)
{
    FlacState& state = state_of(client);
    const FLAC__FrameHeader& header = frame->header;
    // The decoder numbers every frame by its first sample; a fixed-blocksize
    // stream's frame number is converted before the frame reaches us.
    const uint64_t start = header.number_type == FLAC__FRAME_NUMBER_TYPE_SAMPLE_NUMBER
        ? header.number.sample_number
        : uint64_t(header.number.frame_number) * header.blocksize;
    if (state.counting) {
        state.counted_end = std::max(state.counted_end, start + header.blocksize);
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }
    // The stream's PCM keeps one format: a frame of another channel count
    // or rate (only a damaged stream has one) is left out.
    if (header.channels != state.info.channels || header.sample_rate != state.info.sample_rate
        || header.bits_per_sample < 4 || header.bits_per_sample > 32 || header.blocksize == 0)
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    const uint32_t channels = header.channels;
    Chunk pcm = Chunk::sized(header.blocksize * channels * 2);
    uint8_t* out = pcm.writable();
    for (uint32_t i = 0; i < header.blocksize; ++i) {
        for (uint32_t c = 0; c < channels; ++c) {
            const uint16_t sample
                = uint16_t(FileReaderFLAC::to_16_bits(buffer[c][i], header.bits_per_sample));
            *out++ = uint8_t(sample & 0xFF);
            *out++ = uint8_t(sample >> 8);
        }
    }
    pcm.set_format(int(channels), 16, int(header.sample_rate));
    state.frame = pcm;
    state.frame_start = start;
    state.got_frame = true;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

bool decoder_stopped(FLAC__StreamDecoder* decoder)
{
    const FLAC__StreamDecoderState s = FLAC__stream_decoder_get_state(decoder);
    return s != FLAC__STREAM_DECODER_SEARCH_FOR_FRAME_SYNC && s != FLAC__STREAM_DECODER_READ_FRAME;
}

int64_t clamp_to_int64(uint64_t value)
{
    return int64_t(std::min<uint64_t>(value, std::numeric_limits<int64_t>::max()));
}

}

int16_t FileReaderFLAC::to_16_bits(int32_t sample, unsigned bits)
{
    if (bits <= 16)
        return int16_t(uint16_t(uint32_t(sample) << (16 - bits)));
    const unsigned shift = bits - 16;
    const int64_t rounded = (int64_t(sample) + (int64_t(1) << (shift - 1))) >> shift;
    return int16_t(std::clamp<int64_t>(rounded, -32768, 32767));
}

uint64_t FileReaderFLAC::stream_start(std::span<const uint8_t> head)
{
    // ID3v2: "ID3", version (2 bytes), flags, then the tag's size as four
    // 7-bit bytes, not counting the 10-byte header nor a 10-byte footer
    // (flag bit 4).
    if (head.size() < 10 || std::memcmp(head.data(), "ID3", 3) != 0)
        return 0;
    uint64_t size = 0;
    for (int i = 6; i < 10; ++i) {
        if (head[size_t(i)] & 0x80)
            return 0;
        size = size << 7 | head[size_t(i)];
    }
    return 10 + size + ((head[5] & 0x10) ? 10 : 0);
}

bool FileReaderFLAC::begins_as_flac()
{
    pelmo::File& f = file();
    uint8_t head[10];
    const size_t got = f.read(head, sizeof head);
    const uint64_t start = stream_start(std::span<const uint8_t>(head, got));
    uint8_t marker[4];
    const bool flac = start <= uint64_t(std::numeric_limits<int64_t>::max()) && f.seek(start)
        && f.read(marker, 4) == 4 && std::memcmp(marker, "fLaC", 4) == 0;
    return f.seek(0) && flac;
}

FileReaderFLAC::FileReaderFLAC(std::u16string_view path)
    : FileReader(path)
    , m_state(std::make_unique<FlacState>())
{
    pelmo::ScopedLock guard(lock());
    set_open(open_stream());
}

bool FileReaderFLAC::open_stream()
{
    if (!file().is_open() || !begins_as_flac())
        return false;
    FlacState& s = *m_state;
    s.file = &file();
    s.decoder = FLAC__stream_decoder_new();
    if (!s.decoder)
        return false;
    if (FLAC__stream_decoder_init_stream(s.decoder, read_callback, seek_callback, tell_callback,
            length_callback, eof_callback, write_callback, metadata_callback, error_callback, &s)
        != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return false;
    if (!FLAC__stream_decoder_process_until_end_of_metadata(s.decoder) || !s.have_info)
        return false;
    const FLAC__StreamMetadata_StreamInfo& info = s.info;
    if (info.channels < 1 || info.channels > FLAC__MAX_CHANNELS || info.sample_rate == 0
        || info.bits_per_sample < 4 || info.bits_per_sample > 32)
        return false;
    FLAC__uint64 first_frame = 0;
    FLAC__stream_decoder_get_decode_position(s.decoder, &first_frame);
    if (info.total_samples > 0)
        m_total = clamp_to_int64(info.total_samples);
    else if (!count_frames())
        return false;
    StreamFacts facts;
    facts.channels = int(info.channels);
    facts.bits = 16;
    facts.rate = int(info.sample_rate);
    if (m_total > 0) {
        const uint64_t audio_bytes = file().size() > first_frame ? file().size() - first_frame : 0;
        const double bits_per_second = double(audio_bytes) * 8 * info.sample_rate / m_total;
        facts.bitrate = int(std::min<double>(bits_per_second, std::numeric_limits<int>::max()));
    }
    facts.size = m_total;
    facts.units_per_second = facts.rate;
    set_facts(facts);
    return true;
}

FileReaderFLAC::~FileReaderFLAC()
{
    pelmo::ScopedLock guard(lock());
    if (m_state->decoder)
        FLAC__stream_decoder_delete(m_state->decoder);
}

// A stream written where the encoder could not go back to its header (a
// pipe) says nothing of its length: decode it once, counting, and start
// over.
bool FileReaderFLAC::count_frames()
{
    FlacState& s = *m_state;
    s.counting = true;
    FLAC__stream_decoder_process_until_end_of_stream(s.decoder);
    s.counting = false;
    m_total = clamp_to_int64(s.counted_end);
    return FLAC__stream_decoder_reset(s.decoder)
        && FLAC__stream_decoder_process_until_end_of_metadata(s.decoder);
}

bool FileReaderFLAC::decode_frame()
{
    FlacState& s = *m_state;
    s.got_frame = false;
    while (!s.got_frame) {
        if (decoder_stopped(s.decoder) || !FLAC__stream_decoder_process_single(s.decoder))
            return false;
    }
    return true;
}

// Places the decoded frame at the position: what lies before it (a frame
// repeated by damage, or the part before a seek target) and past the end
// is cut; a later frame (one was lost) moves the position on.
bool FileReaderFLAC::take_decoded()
{
    FlacState& s = *m_state;
    const uint64_t position = uint64_t(m_position);
    const uint64_t start = s.frame_start;
    const uint64_t end = std::min<uint64_t>(start + uint64_t(s.frame.frames()), uint64_t(m_total));
    if (end <= position || start >= end)
        return false;
    const uint64_t from = std::max(start, position);
    const uint32_t frame_bytes = uint32_t(s.frame.bytes_per_frame());
    m_pending
        = Chunk::slice(s.frame, uint32_t(from - start) * frame_bytes, uint32_t(end - from) * frame_bytes);
    m_position = int64_t(from);
    s.frame = Chunk();
    return true;
}

Chunk FileReaderFLAC::read(int32_t n)
{
    pelmo::ScopedLock guard(lock());
    if (!is_open() || n <= 0)
        return Chunk();
    while (m_pending.empty()) {
        if (m_ended || m_position >= m_total || !decode_frame()) {
            m_ended = true;
            return Chunk();
        }
        take_decoded();
    }
    const uint32_t frame_bytes = uint32_t(m_pending.bytes_per_frame());
    const uint32_t bytes = std::min(uint32_t(n) * frame_bytes, m_pending.length());
    Chunk result = Chunk::slice(m_pending, 0, bytes);
    m_pending = Chunk::slice(m_pending, bytes, m_pending.length() - bytes);
    m_position += bytes / frame_bytes;
    return result;
}

int32_t FileReaderFLAC::pump_request(int64_t units_left)
{
    return static_cast<int32_t>(std::min<int64_t>(units_left, INT32_MAX));
}

bool FileReaderFLAC::is_end()
{
    pelmo::ScopedLock guard(lock());
    return !is_open() || (m_pending.empty() && (m_ended || m_position >= m_total));
}

int64_t FileReaderFLAC::position()
{
    pelmo::ScopedLock guard(lock());
    return m_position;
}

void FileReaderFLAC::seek(int64_t units)
{
    pelmo::ScopedLock guard(lock());
    if (!is_open())
        return;
    FlacState& s = *m_state;
    m_pending = Chunk();
    m_position = std::clamp<int64_t>(units, 0, m_total);
    m_ended = false;
    if (m_position >= m_total)
        return;
    // The decoder writes the frame holding the target, cut to start at it,
    // before it returns.
    s.got_frame = false;
    if (!FLAC__stream_decoder_seek_absolute(s.decoder, uint64_t(m_position))) {
        // It must be flushed before it decodes again; where it stands is
        // unknown, so nothing more is read until the next seek.
        FLAC__stream_decoder_flush(s.decoder);
        m_ended = true;
        return;
    }
    if (s.got_frame)
        take_decoded();
}

}
