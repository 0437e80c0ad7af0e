#pragma once
// An opened audio file ready to deliver PCM: the format's reader, the
// decoder behind it for formats whose reader hands out coded data, and the
// format's type.
// open_media() finds the format by content, trying each reader in turn.

#include "audio/DataNode.h"
#include "audio/MediaControl.h"
#include "audio/MediaType.h"
#include "pelmo/system/Failure.h"

#include <memory>
#include <string>
#include <string_view>

namespace tonaro {

class FileReader;
class Converter;
class DecoderMP3;

// How a second MediaFile of the same file can take over decoding at a
// unit and deliver from there the very PCM this one would deliver.
struct Handover {
    bool possible { false };
    // Units to start decoding ahead of that unit, their PCM discarded
    // (MP3: the bit reservoir, the overlap and the synthesis filter fill).
    int32_t lead_in { 0 };
    // Frames right before the unit that must have decoded whole, in both
    // MediaFiles, for the decoders to be in the same state there (0: the
    // decoder keeps no state from one unit to the next).
    int32_t whole_frames { 0 };
};

class MediaFile {
public:
    // The reader, and the decoder that is connected behind it (or none).
    MediaFile(MediaType type, std::unique_ptr<FileReader> reader, std::unique_ptr<Converter> decoder);
    // The decoder goes first, then the reader.
    virtual ~MediaFile();
    MediaFile(const MediaFile&) = delete;
    MediaFile& operator=(const MediaFile&) = delete;

    // The node that delivers 16-bit PCM (or the WAV's own PCM): the decoder
    // where there is one, else the reader.
    virtual DataSource& source();
    // The reader's size, position, seeking and format.
    virtual MediaControl& control();
    MediaType type() const { return m_type; }
    // The type's name, for display and logs.
    std::u16string type_name() const { return std::u16string(media_type_name(m_type)); }
    // After a seek: an MP3 decoder starts afresh (its bit reservoir would
    // otherwise join frames from both sides of the jump); other types keep
    // no state across a jump and do nothing.
    virtual void reset();

    // Another MediaFile of the same file and format with a reader and a
    // decoder of its own, for work alongside this one; none when the file
    // no longer opens so, or when this one was not made by open_media.
    std::unique_ptr<MediaFile> open_again();
    // Whether (and how) another MediaFile can take over at a unit. PCM,
    // ADPCM and FLAC decode every unit on its own; an MP3 decoder needs a
    // lead-in of frames; GSM, Vorbis, Musepack and Opus carry their
    // decoders' state further than a lead-in can rebuild exactly (Opus
    // also dithers), so they cannot.
    Handover handover();

private:
    friend std::unique_ptr<MediaFile> open_media(std::u16string_view path);
    using Opener = std::unique_ptr<MediaFile> (*)(MediaType type, std::u16string_view path);

    MediaType m_type;
    std::unique_ptr<FileReader> m_reader;
    std::unique_ptr<Converter> m_decoder;
    DecoderMP3* m_mp3 { nullptr };
    // Set by open_media: how this one was opened.
    std::u16string m_path;
    Opener m_opener { nullptr };
};

// The first format, in the order PCM, ADPCM, GSM, Vorbis, MPC, FLAC, Opus,
// mp3, libav, whose reader accepts the file; none when no reader does. Each
// attempt opens the file anew. The MP3 reader comes late: two consistent
// frame headers anywhere are enough for it, and it accepts an empty file.
// libav's reader comes after it, so every file the others take opens as
// they open it; only a file that begins as a container or stream that libav
// alone reads (an MP4 box, Matroska, ASF, AIFF, ADTS, AC-3) is asked there
// before the MP3 reader, whose search would find frame headers in its bytes.
std::unique_ptr<MediaFile> open_media(std::u16string_view path);

// open_media with the reason there is none: the OS's error when the file
// cannot be opened for reading (gone, not permitted, a folder), else "no
// reader accepts it" without an errno.
pelmo::Result<std::unique_ptr<MediaFile>> open_media_with_reason(std::u16string_view path);

}
