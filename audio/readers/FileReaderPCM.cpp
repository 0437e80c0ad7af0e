#include "audio/readers/FileReaderPCM.h"

#include <algorithm>
#include <climits>

namespace tonaro {

namespace {

class WaveFormatPCM : public WaveFormat {
    bool read_extra(pelmo::File&) override { return format_tag == 1; }
};

}

FileReaderPCM::FileReaderPCM(std::u16string_view path)
    : FileReaderWave(path, std::make_unique<WaveFormatPCM>())
{
    pelmo::ScopedLock guard(lock());
    StreamFacts facts = this->facts();
    facts.bits = format().bits;
    facts.units_per_second = facts.bitrate / 8.0;
    facts.size = size();
    set_facts(facts);
}

int32_t FileReaderPCM::size()
{
    pelmo::ScopedLock guard(lock());
    const int64_t in_file = bytes_after_data_start();
    const int32_t stored = static_cast<int32_t>(format().data_size);
    // A stored size that promises more than the file holds (a recording cut
    // short) would leave the reader waiting for data that never comes.
    const int64_t size = stored > 0 ? std::min<int64_t>(stored, in_file) : in_file;
    return static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
}

int32_t FileReaderPCM::position()
{
    pelmo::ScopedLock guard(lock());
    return static_cast<int32_t>(int64_t(file().tell()) - format().data_start);
}

void FileReaderPCM::seek(int32_t bytes)
{
    pelmo::ScopedLock guard(lock());
    const int64_t align = format().block_align;
    if (align == 0)
        return;
    int64_t target = std::max<int64_t>(bytes / align * align, 0);
    target = std::min<int64_t>(target, file().size());
    file().seek(static_cast<uint32_t>(std::min<int64_t>(format().data_start + target, UINT32_MAX)));
}

Chunk FileReaderPCM::read(int32_t frames)
{
    pelmo::ScopedLock guard(lock());
    if (!is_open())
        return Chunk();
    const int64_t align = format().block_align;
    int64_t bytes = std::max<int64_t>(frames, 0) * align;
    bytes = std::min<int64_t>(bytes, int64_t(size()) - position());
    if (align > 0)
        bytes = std::min(bytes, max_read_bytes / align * align);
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

int32_t FileReaderPCM::pump_request(int32_t units_left)
{
    const int32_t align = format().block_align;
    if (align == 0)
        return -1;
    return std::min(units_left / align, 5000);
}

}
