#pragma once
// Ogg Vorbis files, decoded by Tremor (the integer Vorbis decoder) reading
// through callbacks onto the reader's own File. read() delivers 16-bit PCM;
// the position unit is the sample frame, and the length is the stream's
// total as the library finds it on opening.

#include "audio/readers/FileReader.h"

#include <memory>
#include <string_view>

namespace tonaro {

struct VorbisState;

class FileReaderVorbis : public FileReader {
public:
    explicit FileReaderVorbis(std::u16string_view path);
    ~FileReaderVorbis() override;

    // At most min(n, 8192) frames: what one library read gives, maybe less.
    // Empty at the end, and on a hole or error in the stream (a later read
    // may deliver again).
    Chunk read(int32_t n) override;

    int64_t position() override;
    void seek(int64_t units) override;

protected:
    int32_t pump_request(int64_t units_left) override;

private:
    bool open_stream();

    std::unique_ptr<VorbisState> m_state;
};

}
