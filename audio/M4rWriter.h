#pragma once
// Writes pushed 16-bit PCM (mono or stereo, the format of the first chunk)
// as an iPhone ring tone: AAC-LC at 128 kbit/s from libavcodec's AAC
// encoder in the MPEG-4 container that iPhones expect of ring tones
// (libavformat's "ipod" muxer, brand "M4A "). The writer owns the file it
// was given (created exclusively by its caller, never reopened by name)
// and writes it through an I/O context of its own; the muxer seeks back to
// finish its boxes, and the edit list it writes cuts the encoder's priming
// and padding, so decoders give back the length that went in.
//
// A rate the AAC encoder does not take (it takes the MPEG-4 audio rates,
// 8000 to 96000 Hz) is resampled to the next higher one it does.
//
// Used by one thread at a time (the conversion job's): on_data, then
// finish. The chunk that meets a failure is refused (Flow::Error), and so is
// every later one, which is ignored; ok() and finish() say so.

#include "audio/DataNode.h"
#include "pelmo/system/File.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tonaro {

class M4rWriter : public DataSink {
public:
    explicit M4rWriter(pelmo::File file, int bitrate = default_bitrate);
    ~M4rWriter() override;
    M4rWriter(const M4rWriter&) = delete;
    M4rWriter& operator=(const M4rWriter&) = delete;

    Flow on_data(const Chunk& chunk) override;

    // Encodes what the encoder still holds, writes the trailer and closes
    // the file. True when the whole file was written (a stream that got no
    // PCM at all leaves the file empty and counts as written). Destruction
    // finishes too.
    bool finish();

    bool ok() const { return m_ok; }
    // Frames pushed so far (at the source's rate).
    int64_t frames() const { return m_frames; }
    // The rate the AAC stream was written at (0 before the first chunk).
    int output_rate() const { return m_output_rate; }

    // The AAC encoder's rate for a source of `rate`: the rate itself when the
    // encoder takes it, else the next higher one it takes (the highest for
    // a rate above them all).
    static int aac_rate_for(int rate);

    static constexpr int default_bitrate = 128000;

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
