/*
 * Plays Musepack through libmpcdec, whose demuxer pulls bytes through callbacks that read, seek
 * and measure the reader's own File. The constructor wires those callbacks and takes the stream
 * facts. read() decodes one frame block at a time into m_pending as little-endian 16-bit PCM and
 * hands out slices of it, and pump() repeats read() and pushes each slice on. position() advances
 * as blocks are decoded, so frames still pending are already counted. The constructor, destructor,
 * read, pump, position and seek take the reader's lock.
 */
#include "audio/readers/FileReaderMPC.h"

#include <mpc/mpcdec.h>

#include <algorithm>
#include <limits>

namespace tonaro {

struct MpcState {
    mpc_reader reader {};
    mpc_demux* demux { nullptr };
    mpc_streaminfo info {};
    // One decoded frame block (samples of all channels, interleaved).
    MPC_SAMPLE_FORMAT samples[MPC_DECODER_BUFFER_LENGTH];
};

namespace {

// A bounded number of frame decodes that may give no samples in a row
// (the library's frames at a block boundary) before a read gives up.
constexpr int max_empty_decodes = 64;

pelmo::File& file_of(mpc_reader* reader) { return *static_cast<pelmo::File*>(reader->data); }

mpc_int32_t read_callback(mpc_reader* reader, void* buffer, mpc_int32_t size)
{
    return size <= 0 ? 0 : mpc_int32_t(file_of(reader).read(buffer, size_t(size)));
}

// A negative offset is refused rather than turned into a huge unsigned one.
mpc_bool_t seek_callback(mpc_reader* reader, mpc_int32_t offset)
{
    return offset >= 0 && file_of(reader).seek(uint32_t(offset));
}

mpc_int32_t tell_callback(mpc_reader* reader) { return mpc_int32_t(file_of(reader).tell()); }

mpc_int32_t size_callback(mpc_reader* reader)
{
    // The library's reader counts in 32 bits.
    return mpc_int32_t(std::min<uint64_t>(file_of(reader).size(), std::numeric_limits<mpc_int32_t>::max()));
}

mpc_bool_t can_seek_callback(mpc_reader*) { return MPC_TRUE; }

}

// Scales by 32768 and truncates toward zero: 0.5 gives 16384, 1.0 clamps to 32767, and anything at
// or below -1.0, NaN included because the comparison fails, gives -32768.
int16_t FileReaderMPC::to_16_bits(float sample)
{
    const float scaled = sample * 32768.0f;
    if (!(scaled > -32768.0f))
        return -32768;
    if (scaled >= 32767.0f)
        return 32767;
    return int16_t(scaled);
}

FileReaderMPC::FileReaderMPC(std::u16string_view path)
    : FileReader(path)
    , m_state(std::make_unique<MpcState>())
{
    pelmo::ScopedLock guard(lock());
    set_open(open_stream());
}

bool FileReaderMPC::open_stream()
{
    if (!file().is_open())
        return false;
    m_state->reader = mpc_reader { read_callback, seek_callback, tell_callback, size_callback,
        can_seek_callback, &file() };
    m_state->demux = mpc_demux_init(&m_state->reader);
    if (!m_state->demux)
        return false;
    mpc_streaminfo& info = m_state->info;
    mpc_demux_get_info(m_state->demux, &info);
    // Only mono and stereo are taken; zero channels would also divide by zero in decode_block.
    if (info.channels == 0 || info.channels > 2 || info.sample_freq == 0)
        return false;
    StreamFacts facts;
    facts.channels = int(info.channels);
    facts.bits = 16;
    facts.rate = int(info.sample_freq);
    // A negative bitrate, or one beyond int, leaves facts.bitrate unset.
    const double average = info.average_bitrate;
    if (average >= 0 && average < std::numeric_limits<int>::max())
        facts.bitrate = int(average);
    // Size is counted in sample frames, clamped at zero, and units_per_second equals the rate so
    // one position unit is one frame.
    facts.size = std::max<mpc_int64_t>(mpc_streaminfo_get_length_samples(&info), 0);
    facts.units_per_second = facts.rate;
    set_facts(facts);
    return true;
}

FileReaderMPC::~FileReaderMPC()
{
    pelmo::ScopedLock guard(lock());
    if (m_state->demux)
        mpc_demux_exit(m_state->demux);
}

bool FileReaderMPC::decode_block()
{
    const int channels = this->channels();
    // A status other than OK, or bits of -1, ends decoding; a frame with no samples is retried up
    // to max_empty_decodes times.
    for (int attempt = 0; attempt < max_empty_decodes; ++attempt) {
        mpc_frame_info frame {};
        frame.buffer = m_state->samples;
        if (mpc_demux_decode(m_state->demux, &frame) != MPC_STATUS_OK || frame.bits == -1)
            return false;
        // Capped to what the buffer holds for this channel count, so count never runs past it.
        const uint32_t frames = std::min<uint32_t>(frame.samples, MPC_DECODER_BUFFER_LENGTH / channels);
        if (frames == 0)
            continue;
        const uint32_t count = frames * uint32_t(channels);
        Chunk pcm = Chunk::sized(count * 2);
        uint8_t* out = pcm.writable();
        for (uint32_t i = 0; i < count; ++i) {
            const int16_t sample = to_16_bits(m_state->samples[i]);
            // Written low byte first, so the PCM is little-endian on any host.
            out[2 * i] = uint8_t(sample & 0xFF);
            out[2 * i + 1] = uint8_t((uint16_t(sample) >> 8) & 0xFF);
        }
        pcm.set_format(channels, 16, rate());
        m_pending = pcm;
        m_position += frames;
        return true;
    }
    return false;
}

Chunk FileReaderMPC::read(int32_t n)
{
    pelmo::ScopedLock guard(lock());
    if (!is_open())
        return Chunk();
    if (m_pending.empty() && !decode_block())
        return Chunk();
    // Frames become bytes through the block's frame size, e.g. stereo 16-bit read(100) asks for
    // 400 bytes, capped to what is pending; the rest waits for the next read. An n of zero or less
    // hands out nothing and keeps the block.
    uint32_t bytes = n > 0 ? uint32_t(n) * uint32_t(m_pending.bytes_per_frame()) : 0;
    bytes = std::min(bytes, m_pending.length());
    Chunk result = Chunk::slice(m_pending, 0, bytes);
    m_pending = Chunk::slice(m_pending, bytes, m_pending.length() - bytes);
    return result;
}

bool FileReaderMPC::pump(int64_t n)
{
    pelmo::ScopedLock guard(lock());
    // Reset first, so after a false return last_flow tells a refused push from the end of the
    // stream.
    set_last_flow(Flow::Ok);
    if (!is_open())
        return false;
    while (n > 0) {
        Chunk chunk = read(pump_request(n));
        if (chunk.empty())
            return false;
        const Flow flow = push(*this, chunk);
        set_last_flow(flow);
        if (flow != Flow::Ok)
            return false;
        // read() never returns more than it was asked for, so n reaches exactly zero unless the
        // stream ends first.
        n -= chunk.frames();
    }
    return true;
}

int32_t FileReaderMPC::pump_request(int64_t units_left)
{
    return static_cast<int32_t>(std::min<int64_t>(units_left, INT32_MAX));
}

int64_t FileReaderMPC::position()
{
    pelmo::ScopedLock guard(lock());
    return m_position;
}

void FileReaderMPC::seek(int64_t units)
{
    pelmo::ScopedLock guard(lock());
    if (!is_open())
        return;
    // A negative target starts at the first frame; the position takes the target at once, before
    // anything there is decoded.
    m_position = std::max<int64_t>(units, 0);
    mpc_demux_seek_sample(m_state->demux, mpc_uint64_t(m_position));
}

}
