#pragma once
// Linear PCM in a RIFF WAVE file (format tag 1). Delivers the file's PCM
// itself; its unit is one byte of the data chunk, and read(n) takes n frames
// (n × block align bytes). Its bits are the file's; a second holds the
// average bytes per second.

#include "audio/readers/FileReaderWave.h"

namespace tonaro {

class FileReaderPCM : public FileReaderWave {
public:
    explicit FileReaderPCM(std::u16string_view path);

    Chunk read(int32_t frames) override;

    // The data chunk's stated size, unless it is 0 or 0xFFFFFFFF (a writer
    // that could not go back, or a stream longer than the field can say):
    // then the bytes after the data start. Never more than the file holds
    // after the data start.
    int64_t size() override;
    int64_t position() override;
    // Rounds down to a whole frame; 0 at least, the file size at most.
    void seek(int64_t bytes) override;

protected:
    // Batches of at most 5000 frames; a block align of 0 cannot pump.
    int32_t pump_request(int64_t units_left) override;
};

}
