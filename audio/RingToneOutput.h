#pragma once
// The end of the conversion chain for one ring-tone format: what the
// levelled (and faded) PCM is pushed into, and the file it ends in. MP3:
// the MP3 encoder and FileWriterMP3; Ogg Vorbis: OggVorbisWriter; M4R:
// M4rWriter. Each writer owns the file it is given and never reopens it by
// name. Used by the conversion job's thread.

#include "audio/RingToneFormat.h"
#include "pelmo/system/File.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace tonaro {

class DataSink;

class RingToneOutput {
public:
    virtual ~RingToneOutput() = default;

    // Writes into `file`, open and owned from now on. `mp3_bitrate` is the
    // MP3 ring tone's (32000 or 64000); the other formats have their own.
    static std::unique_ptr<RingToneOutput> into(RingToneFormat format, pelmo::File file, int32_t mp3_bitrate);
    // Creates (or truncates) the file at `path` itself; an MP3 file that
    // nothing reached is removed again.
    static std::unique_ptr<RingToneOutput> at(RingToneFormat format, std::u16string_view path,
        int32_t mp3_bitrate);

    // Where the PCM goes.
    virtual DataSink& input() = 0;
    // The file is open and every write so far was complete.
    virtual bool ok() const = 0;
    // Ends the file: with `complete`, the encoder's tail is written first.
    // True when every byte reached the file.
    virtual bool finish(bool complete) = 0;
};

}
