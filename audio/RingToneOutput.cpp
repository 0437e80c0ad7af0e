/*
 * Builds the final stage of the conversion for one format. MP3 chains an EncoderMP3 into a
 * FileWriterMP3; Ogg Vorbis and M4R use a single writer that takes PCM itself. Callers push PCM
 * into input(), may check ok(), and end with finish(). into() takes a file that is already open;
 * at() starts from a path.
 */
#include "audio/RingToneOutput.h"

#include "audio/EncoderMP3.h"
#include "audio/FileWriterMP3.h"
#include "audio/M4rWriter.h"
#include "audio/OggVorbisWriter.h"

#include <utility>

namespace tonaro {

namespace {

class Mp3Output final : public RingToneOutput {
public:
    Mp3Output(std::unique_ptr<FileWriterMP3> writer, int32_t bitrate)
        : m_encoder(bitrate)
        , m_writer(std::move(writer))
    {
        connect(m_encoder, m_writer.get());
    }
    // m_writer is destroyed before m_encoder (reverse declaration order), so the encoder's link to
    // it is cut first.
    ~Mp3Output() override { connect(m_encoder, nullptr); }
    DataSink& input() override { return m_encoder; }
    bool ok() const override { return m_writer->ok(); }
    bool finish(bool complete) override
    {
        // The encoder's tail is flushed only for a complete stream whose writes have all
        // succeeded. The result is whatever close reports.
        if (complete && m_writer->ok())
            m_encoder.flush();
        connect(m_encoder, nullptr);
        return m_writer->close();
    }

private:
    EncoderMP3 m_encoder;
    std::unique_ptr<FileWriterMP3> m_writer;
};

// OggVorbisWriter and M4rWriter take PCM directly and finish alike.
template <typename Writer> class EncodingOutput final : public RingToneOutput {
public:
    explicit EncodingOutput(pelmo::File file)
        : m_writer(std::move(file))
    {
    }
    DataSink& input() override { return m_writer; }
    bool ok() const override { return m_writer.ok(); }
    // These writers end the same way whether or not the stream is complete.
    bool finish(bool) override { return m_writer.finish(); }

private:
    Writer m_writer;
};

}

std::unique_ptr<RingToneOutput> RingToneOutput::into(RingToneFormat format, pelmo::File file,
    int32_t mp3_bitrate)
{
    switch (format) {
    case RingToneFormat::OggVorbis:
        return std::make_unique<EncodingOutput<OggVorbisWriter>>(std::move(file));
    case RingToneFormat::M4R:
        return std::make_unique<EncodingOutput<M4rWriter>>(std::move(file));
    case RingToneFormat::MP3:
        break;
    }
    return std::make_unique<Mp3Output>(std::make_unique<FileWriterMP3>(std::move(file)), mp3_bitrate);
}

std::unique_ptr<RingToneOutput> RingToneOutput::at(RingToneFormat format, std::u16string_view path,
    int32_t mp3_bitrate)
{
    // The MP3 writer is given the path itself; the other formats open the file here for writing
    // and then go through into().
    if (format == RingToneFormat::MP3)
        return std::make_unique<Mp3Output>(std::make_unique<FileWriterMP3>(path, false), mp3_bitrate);
    pelmo::File file;
    file.open(path, pelmo::File::Write);
    return into(format, std::move(file), mp3_bitrate);
}

}
