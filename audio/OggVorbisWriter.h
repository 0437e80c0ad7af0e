#pragma once
// Writes pushed 16-bit PCM (mono or stereo, the format of the first chunk)
// as an Ogg Vorbis file through libvorbisenc at a quality of about 5
// (variable bitrate, around 160 kbit/s for stereo at 44.1 kHz): the ring
// tone for Android and Linux phones. The writer owns the file it was given
// (created exclusively by its caller, never reopened by name) and writes
// each Ogg page as it is completed; finish() ends the stream and closes the
// file. The last page's granule position is the exact number of frames
// pushed, so decoders give back the very length that went in.
//
// Used by one thread at a time (the conversion job's): on_data, then
// finish. After a failed write or a chunk of another format every later
// chunk is ignored and refused (Flow::Error), and ok() and finish() say so.

#include "audio/DataNode.h"
#include "pelmo/system/File.h"

#include <cstdint>
#include <memory>

namespace tonaro {

class OggVorbisWriter : public DataSink {
public:
    // quality: libvorbisenc's base quality, -0.1 to 1.0 (0.5 is "quality 5").
    explicit OggVorbisWriter(pelmo::File file, float quality = default_quality);
    ~OggVorbisWriter() override;
    OggVorbisWriter(const OggVorbisWriter&) = delete;
    OggVorbisWriter& operator=(const OggVorbisWriter&) = delete;

    Flow on_data(const Chunk& chunk) override;

    // Encodes what the encoder still holds, writes the last pages and closes
    // the file. True when every page reached the file (a stream that got no
    // PCM at all leaves the file empty and counts as written). Destruction
    // finishes too.
    bool finish();

    bool ok() const { return m_ok; }
    // Frames encoded so far.
    int64_t frames() const { return m_frames; }

    static constexpr float default_quality = 0.5f;
    // Every stream gets this serial number, so the same PCM always gives the
    // same bytes (a ring tone is one logical stream, never chained).
    static constexpr int serial_number = 0x546f6e61;

private:
    struct Encoder;
    bool start(int channels, int rate);
    // Hands every block the analysis has ready to the Ogg stream and writes
    // the completed pages (all of them, the last one too, when `end`).
    void write_ready_pages(bool end);
    void write_page(const uint8_t* header, long header_length, const uint8_t* body, long body_length);

    pelmo::File m_file;
    float m_quality;
    std::unique_ptr<Encoder> m_encoder;
    int m_channels { 0 };
    int m_rate { 0 };
    int64_t m_frames { 0 };
    bool m_ok { true };
    bool m_finished { false };
};

}
