/*
 * Wraps a Tremor OggVorbis_File, held in VorbisState behind a pointer, whose reads and seeks go
 * through the callbacks onto the reader's File. The constructor opens the stream under the lock
 * and records channels, rate, bitrate and total frames in the facts. read, position and seek then
 * call ov_read, ov_pcm_tell and ov_pcm_seek under the same lock. The destructor clears the library
 * state only when the open flag says opening succeeded.
 */
#include "audio/readers/FileReaderVorbis.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <limits>

namespace tonaro {

struct VorbisState {
    OggVorbis_File file {};
};

namespace {

constexpr int32_t max_frames_per_read = 8192;

// The library reads the file through these, with the reader's File as the
// data source.
size_t read_callback(void* buffer, size_t size, size_t count, void* source)
{
    // A size of 0 would divide by zero. Otherwise whole items are counted: 10 bytes read at size 4
    // give 2.
    if (size == 0)
        return 0;
    return static_cast<pelmo::File*>(source)->read(buffer, size * count) / size;
}

int seek_callback(void* source, ogg_int64_t offset, int whence)
{
    auto* file = static_cast<pelmo::File*>(source);
    // whence follows fseek: SEEK_CUR adds the current offset and SEEK_END the file size, and a
    // target before the start fails.
    int64_t target = offset;
    if (whence == SEEK_CUR)
        target += file->tell();
    else if (whence == SEEK_END)
        target += file->size();
    if (target < 0)
        return -1;
    return file->seek(uint64_t(target)) ? 0 : -1;
}

int close_callback(void*)
{
    return 0; // the reader closes its File itself
}

long tell_callback(void* source) { return long(static_cast<pelmo::File*>(source)->tell()); }

int64_t at_least_zero(int64_t value) { return std::max<int64_t>(value, 0); }

}

FileReaderVorbis::FileReaderVorbis(std::u16string_view path)
    : FileReader(path)
    , m_state(std::make_unique<VorbisState>())
{
    pelmo::ScopedLock guard(lock());
    set_open(open_stream());
}

bool FileReaderVorbis::open_stream()
{
    if (!file().is_open())
        return false;
    const ov_callbacks callbacks { read_callback, seek_callback, close_callback, tell_callback };
    if (ov_open_callbacks(&file(), &m_state->file, nullptr, 0, callbacks) < 0)
        return false;
    const vorbis_info* info = ov_info(&m_state->file, -1);
    // A stream without channels or rate cannot describe its PCM, so it is cleared and the reader
    // stays closed.
    if (!info || info->channels <= 0 || info->rate <= 0) {
        ov_clear(&m_state->file);
        return false;
    }
    StreamFacts facts;
    facts.channels = info->channels;
    facts.bits = 16;
    facts.rate = int(info->rate);
    // Tremor's average bitrate divides by the stream's length in
    // milliseconds, which is 0 for a file cut right after its headers.
    if (ov_time_total(&m_state->file, -1) > 0)
        facts.bitrate
            = int(std::clamp<long>(ov_bitrate(&m_state->file, -1), 0, std::numeric_limits<int>::max()));
    // ov_pcm_total gives a negative error code when it knows no length, and that counts as 0
    // frames.
    facts.size = at_least_zero(ov_pcm_total(&m_state->file, -1));
    // Units are sample frames, so a second holds rate of them.
    facts.units_per_second = facts.rate;
    set_facts(facts);
    return true;
}

FileReaderVorbis::~FileReaderVorbis()
{
    pelmo::ScopedLock guard(lock());
    if (is_open())
        ov_clear(&m_state->file);
}

Chunk FileReaderVorbis::read(int32_t n)
{
    pelmo::ScopedLock guard(lock());
    if (!is_open() || n <= 0)
        return Chunk();
    const int32_t frames = std::min(n, max_frames_per_read);
    // Two bytes per 16-bit sample: 8192 stereo frames ask for 32768 bytes.
    const int32_t bytes = channels() * frames * 2;
    Chunk buffer = Chunk::sized(uint32_t(bytes));
    int link = 0;
    const long got = ov_read(&m_state->file, reinterpret_cast<char*>(buffer.writable()), bytes, &link);
    if (got <= 0)
        return Chunk();
    // ov_read may decode fewer bytes than asked, so the chunk keeps only those it got.
    Chunk chunk = Chunk::slice(buffer, 0, uint32_t(got));
    chunk.set_format(channels(), 16, rate());
    return chunk;
}

int32_t FileReaderVorbis::pump_request(int64_t units_left)
{
    // The whole remainder is asked for, up to INT32_MAX; each read still stops at 8192 frames.
    return static_cast<int32_t>(std::min<int64_t>(units_left, INT32_MAX));
}

int64_t FileReaderVorbis::position()
{
    pelmo::ScopedLock guard(lock());
    // A negative error code from ov_pcm_tell reads as position 0.
    return is_open() ? at_least_zero(ov_pcm_tell(&m_state->file)) : 0;
}

void FileReaderVorbis::seek(int64_t units)
{
    pelmo::ScopedLock guard(lock());
    if (is_open())
        ov_pcm_seek(&m_state->file, std::max<int64_t>(units, 0));
}

}
