#include "audio/MediaFile.h"

#include "audio/DecoderADPCM.h"
#include "audio/DecoderGSM.h"
#include "audio/DecoderMP3.h"
#include "audio/readers/FileReaderADPCM.h"
#include "audio/readers/FileReaderFLAC.h"
#include "audio/readers/FileReaderGSM.h"
#include "audio/readers/FileReaderMP3.h"
#include "audio/readers/FileReaderMPC.h"
#include "audio/readers/FileReaderOpus.h"
#include "audio/readers/FileReaderPCM.h"
#include "audio/readers/FileReaderVorbis.h"

#include <algorithm>

namespace tonaro {

MediaFile::MediaFile(std::u16string type_name, std::unique_ptr<FileReader> reader,
    std::unique_ptr<Converter> decoder)
    : m_type_name(std::move(type_name))
    , m_reader(std::move(reader))
    , m_decoder(std::move(decoder))
{
    if (m_decoder) {
        connect(*m_reader, m_decoder.get());
        m_mp3 = dynamic_cast<DecoderMP3*>(m_decoder.get());
    }
}

MediaFile::~MediaFile()
{
    m_decoder.reset();
    m_reader.reset();
}

DataSource& MediaFile::source()
{
    if (m_decoder)
        return *m_decoder;
    return *m_reader;
}

MediaControl& MediaFile::control() { return *m_reader; }

std::u16string MediaFile::type_name() { return m_type_name; }

void MediaFile::reset()
{
    if (m_mp3)
        m_mp3->reset();
}

Handover MediaFile::handover()
{
    // FLAC frames decode on their own too, and its reader seeks to the
    // very sample.
    if (m_type_name == u"PCM" || m_type_name == u"ADPCM" || m_type_name == u"FLAC")
        return { true, 0, 0 };
    if (m_mp3) {
        // Layer III reaches back at most 511 bytes for its main data, and
        // the overlap and the synthesis filter hold one granule: after two
        // frames decoded whole the state is the file's own. A few frames
        // more than that, and at least 4 KiB, cover any frame size.
        auto* reader = dynamic_cast<FileReaderMP3*>(m_reader.get());
        const int32_t frame_length = reader ? reader->first_header().frame_length : 0;
        return { true, std::max(4096, 8 * frame_length), 2 };
    }
    return {};
}

std::unique_ptr<MediaFile> MediaFile::open_again()
{
    if (!m_opener)
        return nullptr;
    std::unique_ptr<MediaFile> again = m_opener(m_type_name, m_path);
    if (again) {
        again->m_path = m_path;
        again->m_opener = m_opener;
    }
    return again;
}

namespace {

template <typename Reader, typename Decoder = void>
std::unique_ptr<MediaFile> try_format(std::u16string_view type_name, std::u16string_view path)
{
    auto reader = std::make_unique<Reader>(path);
    if (!reader->is_open())
        return nullptr;
    std::unique_ptr<Converter> decoder;
    if constexpr (!std::is_void_v<Decoder>)
        decoder = std::make_unique<Decoder>();
    return std::make_unique<MediaFile>(std::u16string(type_name), std::move(reader), std::move(decoder));
}

}

std::unique_ptr<MediaFile> open_media(std::u16string_view path)
{
    using Attempt = std::unique_ptr<MediaFile> (*)(std::u16string_view, std::u16string_view);
    struct Format {
        std::u16string_view type_name;
        Attempt attempt;
    };
    static constexpr Format formats[] = {
        { u"PCM", &try_format<FileReaderPCM> },
        { u"ADPCM", &try_format<FileReaderADPCM, DecoderADPCM> },
        { u"GSM", &try_format<FileReaderGSM, DecoderGSM> },
        { u"Vorbis", &try_format<FileReaderVorbis> },
        { u"MPC", &try_format<FileReaderMPC> },
        { u"FLAC", &try_format<FileReaderFLAC> },
        { u"Opus", &try_format<FileReaderOpus> },
        { u"mp3", &try_format<FileReaderMP3, DecoderMP3> },
    };
    for (const Format& format : formats) {
        if (std::unique_ptr<MediaFile> media = format.attempt(format.type_name, path)) {
            media->m_path = path;
            media->m_opener = format.attempt;
            return media;
        }
    }
    return nullptr;
}

}
