/*
 * Pairs each format's reader with its decoder and picks the format of a path by content.
 * open_media reads a 16-byte head, then tries the openers in table order, each of which opens the
 * file anew. It records the path and the opener that succeeded, so open_again repeats exactly that
 * attempt. handover tells how a second copy, for example one from open_again, must start to
 * deliver the same PCM.
 */
#include "audio/MediaFile.h"

#include "audio/DecoderADPCM.h"
#include "audio/DecoderGSM.h"
#include "audio/DecoderMP3.h"
#include "audio/readers/FileReaderADPCM.h"
#include "audio/readers/FileReaderFLAC.h"
#include "audio/readers/FileReaderGSM.h"
#include "audio/readers/FileReaderLibav.h"
#include "audio/readers/FileReaderMP3.h"
#include "audio/readers/FileReaderMPC.h"
#include "audio/readers/FileReaderOpus.h"
#include "audio/readers/FileReaderPCM.h"
#include "audio/readers/FileReaderVorbis.h"
#include "pelmo/system/File.h"

#include "pelmo/system/File.h"

#include <algorithm>
#include <iterator>

namespace tonaro {

MediaFile::MediaFile(MediaType type, std::unique_ptr<FileReader> reader, std::unique_ptr<Converter> decoder)
    : m_type(type)
    , m_reader(std::move(reader))
    , m_decoder(std::move(decoder))
{
    // The decoder is connected behind the reader. m_mp3 is set only when the decoder is a
    // DecoderMP3, for reset and handover.
    if (m_decoder) {
        connect(*m_reader, m_decoder.get());
        m_mp3 = dynamic_cast<DecoderMP3*>(m_decoder.get());
    }
}

MediaFile::~MediaFile()
{
    // The decoder is destroyed before the reader it is connected to.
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

void MediaFile::reset()
{
    if (m_mp3)
        m_mp3->reset();
}

Handover MediaFile::handover()
{
    // FLAC frames decode on their own too, and its reader seeks to the
    // very sample.
    if (m_type == MediaType::PCM || m_type == MediaType::ADPCM || m_type == MediaType::FLAC)
        return { true, 0, 0 };
    if (m_mp3) {
        // Layer III reaches back at most 511 bytes for its main data, and
        // the overlap and the synthesis filter hold one granule: after two
        // frames decoded whole the state is the file's own. A few frames
        // more than that, and at least 4 KiB, cover any frame size.
        auto* reader = dynamic_cast<FileReaderMP3*>(m_reader.get());
        // Without an MP3 reader the frame length is 0, so the lead-in is 4096. Frames of 417 bytes
        // give 8 × 417 = 3336, still 4096; frames of 1044 bytes give 8352.
        const int32_t frame_length = reader ? reader->first_header().frame_length : 0;
        return { true, std::max(4096, 8 * frame_length), 2 };
    }
    return {};
}

std::unique_ptr<MediaFile> MediaFile::open_again()
{
    if (!m_opener)
        return nullptr;
    // The copy gets the same path and opener, so it can open_again in turn.
    std::unique_ptr<MediaFile> again = m_opener(m_type, m_path);
    if (again) {
        again->m_path = m_path;
        again->m_opener = m_opener;
    }
    return again;
}

namespace {

template <typename Reader, typename Decoder = void>
std::unique_ptr<MediaFile> try_format(MediaType type, std::u16string_view path)
{
    // Each reader opens the path itself; a reader that rejects the file is simply dropped.
    auto reader = std::make_unique<Reader>(path);
    if (!reader->is_open())
        return nullptr;
    std::unique_ptr<Converter> decoder;
    if constexpr (!std::is_void_v<Decoder>)
        decoder = std::make_unique<Decoder>();
    return std::make_unique<MediaFile>(type, std::move(reader), std::move(decoder));
}

}

std::unique_ptr<MediaFile> open_media(std::u16string_view path)
{
    struct Format {
        MediaType type;
        MediaFile::Opener attempt;
    };
    static constexpr Format formats[] = {
        { MediaType::PCM, &try_format<FileReaderPCM> },
        { MediaType::ADPCM, &try_format<FileReaderADPCM, DecoderADPCM> },
        { MediaType::GSM, &try_format<FileReaderGSM, DecoderGSM> },
        { MediaType::Vorbis, &try_format<FileReaderVorbis> },
        { MediaType::MPC, &try_format<FileReaderMPC> },
        { MediaType::FLAC, &try_format<FileReaderFLAC> },
        { MediaType::Opus, &try_format<FileReaderOpus> },
        { MediaType::MP3, &try_format<FileReaderMP3, DecoderMP3> },
        { MediaType::Libav, &try_format<FileReaderLibav> },
    };
    // The MP3 branch below relies on libav being the last entry.
    static_assert(formats[std::size(formats) - 1].type == MediaType::Libav);
    // A file that begins as only libav's formats do is asked there before
    // the MP3 reader (see FileReaderLibav::begins_as_own_format).
    uint8_t head[16] {};
    bool libav_first = false;
    {
        // An unreadable file, or one shorter than 16 bytes, leaves libav_first false.
        pelmo::File file(path, pelmo::File::Read);
        libav_first = file.is_open() && file.read(head, sizeof head) == sizeof head
            && FileReaderLibav::begins_as_own_format(head);
    }
    const auto opened = [&](const Format& format) -> std::unique_ptr<MediaFile> {
        std::unique_ptr<MediaFile> media = format.attempt(format.type, path);
        if (media) {
            media->m_path = path;
            media->m_opener = format.attempt;
        }
        return media;
    };
    for (const Format& format : formats) {
        // Libav is tried just before MP3. When it refuses, MP3 is tried next, and libav is tried
        // again as the last entry.
        if (format.type == MediaType::MP3 && libav_first) {
            if (std::unique_ptr<MediaFile> media = opened(formats[std::size(formats) - 1]))
                return media;
        }
        if (std::unique_ptr<MediaFile> media = opened(format))
            return media;
    }
    return nullptr;
}

pelmo::Result<std::unique_ptr<MediaFile>> open_media_with_reason(std::u16string_view path)
{
    pelmo::Result<std::unique_ptr<MediaFile>> opened;
    {
        // Opened only to learn the OS's error, and closed again before any reader opens the file.
        // A zero error is reported as EIO.
        pelmo::File file;
        if (!file.open(path, pelmo::File::Read)) {
            opened.failure = pelmo::Failure::from_errno(file.last_error() ? file.last_error() : EIO);
            return opened;
        }
    }
    opened.value = open_media(path);
    if (!opened.value)
        opened.failure = pelmo::Failure::of(u"no reader accepts it");
    return opened;
}

}
