#pragma once
// The checks the sample-frame readers (FLAC, Opus) share when fed any
// bytes: an accepted file is read to its end, seeked around (a target taken
// from the input, both ends, outside them) and pumped, and the reader must
// keep its word all along. A broken promise aborts, so the fuzzer reports it.

#include "audio/readers/FileReader.h"
#include "pelmo/system/File.h"
#include "pelmo/system/Text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <unistd.h>

namespace tonaro::fuzz {

inline void require(bool promise)
{
    if (!promise)
        std::abort();
}

class NullSink : public DataSink {
public:
    Flow on_data(const Chunk&) override { return Flow::Ok; }
};

// The input as a real file, as audio arrives; one per fuzzing process.
inline bool write_input(const std::u16string& path, const uint8_t* data, size_t size)
{
    pelmo::File file(path, pelmo::File::Write);
    return file.is_open() && file.write(data, size) == size;
}

inline std::u16string scratch_path(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return pelmo::from_utf8(std::string(dir && *dir ? dir : "/tmp") + "/tonaro-fuzz-" + name + "-"
        + std::to_string(getpid()) + ".bin");
}

// Reads from where the reader stands to its end, in reads of `per_read`,
// checking each chunk; returns the frames read.
inline int64_t read_to_end(FileReader& reader, int32_t per_read)
{
    const int64_t size = reader.size();
    int64_t frames = 0;
    for (int i = 0; i < 10000; ++i) {
        const int64_t before = reader.position();
        Chunk chunk = reader.read(per_read);
        if (chunk.empty())
            return frames;
        require(chunk.channels == reader.channels() && chunk.bits == 16 && chunk.rate == reader.rate());
        require(chunk.length() % uint32_t(chunk.bytes_per_frame()) == 0);
        require(chunk.frames() <= per_read);
        require(reader.position() > before && reader.position() <= size);
        frames += chunk.frames();
    }
    std::abort(); // a file this small never needs so many reads: a hang
}

template <typename Reader> void check_reader(const char* name, const uint8_t* data, size_t size)
{
    static const std::u16string path = scratch_path(name);
    if (!write_input(path, data, size))
        return;
    Reader reader(path);
    if (!reader.is_open()) {
        require(reader.is_end() && reader.size() == 0 && reader.read(100).empty());
        return;
    }
    const int64_t total = reader.size();
    require(total >= 0 && reader.position() == 0);
    require(reader.channels() >= 1 && reader.channels() <= 8 && reader.rate() > 0 && reader.bits() == 16);
    require(reader.bitrate() >= 0);
    require(read_to_end(reader, 1024) <= total);
    require(reader.is_end());

    int64_t jump = 0;
    if (size >= 4)
        jump = int32_t(uint32_t(data[size - 1]) | uint32_t(data[size - 2]) << 8
            | uint32_t(data[size - 3]) << 16 | uint32_t(data[size - 4]) << 24);
    const int64_t past_end = total < std::numeric_limits<int64_t>::max() - 1000 ? total + 1000 : total;
    for (int64_t target : { jump, total / 2, total - 1, int64_t(0), total, past_end, int64_t(-7) }) {
        reader.seek(target);
        const int64_t landed = reader.position();
        require(landed >= 0 && landed <= total);
        require(read_to_end(reader, 777) <= total - landed);
    }
    reader.seek(0);
    NullSink sink;
    connect(reader, &sink);
    reader.pump(3000);
    require(reader.position() <= total);
    connect(reader, nullptr);
}

}
