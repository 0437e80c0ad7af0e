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
//
// The work is done in tonaro_libav, the module that alone links FFmpeg's
// libraries, loaded when the first M4R writer is made (LibavLoader);
// without it the writer is failed from the start.

#include "audio/DataNode.h"
#include "audio/libav/LibavModuleApi.h"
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

    bool ok() const;
    // Frames pushed so far (at the source's rate).
    int64_t frames() const;
    // The rate the AAC stream was written at (0 before the first chunk).
    int output_rate() const;

    // The AAC encoder's rate for a source of `rate`: the rate itself when the
    // encoder takes it, else the next higher one it takes (the highest for
    // a rate above them all).
    static int aac_rate_for(int rate);

    static constexpr int default_bitrate = 128000;

private:
    // The module's writer; null without the module.
    std::unique_ptr<LibavM4rSink> m_sink;
};

}
