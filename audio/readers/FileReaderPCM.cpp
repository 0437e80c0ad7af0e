/*
 * Reads linear PCM straight from the WAVE data chunk, always under the reader's lock. The position
 * is the File's offset less the data start, so seek and read move the same cursor that position()
 * reports. The constructor adds bits and units per second to the header facts, with units per
 * second being the bitrate in bytes. read clamps each request to the bytes left and to
 * max_read_bytes.
 */
#include "audio/readers/FileReaderPCM.h"

#include <algorithm>
#include <climits>

namespace tonaro {

namespace {

class WaveFormatPCM : public WaveFormat {
    // Any format tag but 1 fails the parse, so the reader is never open for it.
    bool read_extra(pelmo::File&) override { return format_tag == 1; }
};

}

FileReaderPCM::FileReaderPCM(std::u16string_view path)
    : FileReaderWave(path, std::make_unique<WaveFormatPCM>())
{
    pelmo::ScopedLock guard(lock());
    StreamFacts facts = this->facts();
    facts.bits = format().bits;
    // Units are bytes, so 1411200 bit/s gives 176400 units per second.
    facts.units_per_second = facts.bitrate / 8.0;
    facts.size = size();
    set_facts(facts);
}

int64_t FileReaderPCM::size()
{
    pelmo::ScopedLock guard(lock());
    return stated_or_in_file(format().data_size, bytes_after_data_start());
}

int64_t FileReaderPCM::position()
{
    pelmo::ScopedLock guard(lock());
    return int64_t(file().tell()) - int64_t(format().data_start);
}

void FileReaderPCM::seek(int64_t bytes)
{
    pelmo::ScopedLock guard(lock());
    const int64_t align = format().block_align;
    if (align == 0)
        return;
    // With block align 4, a request for 10 bytes lands on 8, and a negative one lands on 0.
    int64_t target = std::max<int64_t>(bytes / align * align, 0);
    target = std::min<int64_t>(target, int64_t(file().size()));
    file().seek(format().data_start + uint64_t(target));
}

Chunk FileReaderPCM::read(int32_t frames)
{
    pelmo::ScopedLock guard(lock());
    if (!is_open())
        return Chunk();
    const int64_t align = format().block_align;
    // For example, 1000 frames at block align 4 ask for 4000 bytes, cut to what remains before
    // size() and to whole frames within max_read_bytes.
    int64_t bytes = std::max<int64_t>(frames, 0) * align;
    bytes = std::min<int64_t>(bytes, size() - position());
    if (align > 0)
        bytes = std::min(bytes, max_read_bytes / align * align);
    // At the end the empty chunk still carries the stream's format, unlike the not-open and
    // failed-read results.
    if (bytes <= 0) {
        Chunk end;
        end.set_format(format().channels, format().bits, rate());
        return end;
    }
    Chunk chunk = Chunk::sized(static_cast<uint32_t>(bytes));
    if (file().read(chunk.writable(), chunk.length()) != chunk.length()) {
        set_open(false); // a failed read ends the reader for good
        return Chunk();
    }
    chunk.set_format(format().channels, format().bits, rate());
    return chunk;
}

int32_t FileReaderPCM::pump_request(int64_t units_left)
{
    const int64_t align = format().block_align;
    if (align == 0)
        return -1;
    // 12000 bytes left at block align 4 gives 3000 frames, and 40000 bytes gives 10000, capped to
    // 5000.
    return static_cast<int32_t>(std::min<int64_t>(units_left / align, 5000));
}

}
