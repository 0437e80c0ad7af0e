#pragma once
// Musepack files, decoded by libmpcdec reading through callbacks onto the
// reader's own File. read() delivers 16-bit PCM from one decoded frame
// block at a time; the position unit is the sample frame, and position()
// counts the frames decoded so far (or the frame last sought to).

#include "audio/readers/FileReader.h"

#include <memory>
#include <string_view>

namespace tonaro {

struct MpcState;

class FileReaderMPC : public FileReader {
public:
    explicit FileReaderMPC(std::u16string_view path);
    ~FileReaderMPC() override;

    // At most n frames of the pending decoded block; decodes the next block
    // only when nothing is pending. Empty at the end and on a decode error.
    Chunk read(int32_t n) override;

    // Reads and pushes until n frames were handed out.
    bool pump(int64_t n) override;

    int64_t position() override;
    // Decoded PCM still pending is handed out before the new position's.
    void seek(int64_t units) override;

    // A decoded sample (full scale at +-1.0) to 16 bits, clamped.
    static int16_t to_16_bits(float sample);

protected:
    int32_t pump_request(int64_t units_left) override;

private:
    bool open_stream();
    bool decode_block();

    std::unique_ptr<MpcState> m_state;
    int64_t m_position { 0 };
    Chunk m_pending;
};

}
