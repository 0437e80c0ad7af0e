#pragma once
// The M4R writer as the module holds it: M4rWriter's work (see there for
// what it writes and how), behind the module's table.

#include "audio/libav/LibavModuleApi.h"
#include "pelmo/system/File.h"

#include <cstdint>
#include <memory>

namespace tonaro {

class LibavM4rWriter : public LibavM4rSink {
public:
    LibavM4rWriter(pelmo::File file, int bitrate);
    ~LibavM4rWriter() override;
    LibavM4rWriter(const LibavM4rWriter&) = delete;
    LibavM4rWriter& operator=(const LibavM4rWriter&) = delete;

    Flow on_data(const Chunk& chunk) override;
    bool finish() override;
    bool ok() const override { return m_ok; }
    int64_t frames() const override { return m_frames; }
    int output_rate() const override { return m_output_rate; }

private:
    struct Encoder;
    bool start(int channels, int rate);
    // Converts `frames` interleaved 16-bit frames (none, with null, to flush
    // the resampler) into the encoder's queue.
    bool queue_samples(const uint8_t* pcm, int frames);
    // Encodes whole encoder frames from the queue; with `end`, the short
    // last one too, then drains the encoder.
    bool encode_queued(bool end);
    bool write_packets();
    // Logs where and why the file could not be made; false from then on.
    void fail(const char16_t* where, int error);

    pelmo::File m_file;
    int m_bitrate;
    std::unique_ptr<Encoder> m_encoder;
    int m_channels { 0 };
    int m_rate { 0 };
    int m_output_rate { 0 };
    int64_t m_frames { 0 };
    bool m_ok { true };
    bool m_finished { false };
};

}
