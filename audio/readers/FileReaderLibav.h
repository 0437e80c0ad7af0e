#pragma once
// Whatever FFmpeg's libraries play that no other reader takes: AAC (M4A,
// MP4, ADTS), ALAC, AIFF/AIFC, WMA, AC-3 and the sound of MP4, MOV, MKV and
// WebM video files. libavformat finds the container by its content alone
// (never the name) among a fixed list of containers, the best audio stream
// is decoded by libavcodec, and libswresample turns it into 16-bit
// interleaved PCM at the stream's own rate: mono and stereo as they are,
// more channels mixed down to stereo. The position unit is the sample frame
// of that PCM, counted in 64 bits.
//
// The PCM is what `ffmpeg -i FILE -f s16le -` gives: the encoder delay and
// padding the container states (edit lists, iTunSMPB, codec delay) are
// taken off by libav as ffmpeg takes them off. The length is counted once
// at opening: from the packets' durations where they are exact in samples
// (MP4 and MOV, ADTS, AC-3, AIFF), else by decoding the stream once (MKV,
// WebM, ASF, whose timestamps are milliseconds). That pass also notes
// where the stream can be entered (one place about every half second), so
// a seek starts decoding at the nearest such place a little before its
// target, drops what lies before the target and hands out from the very
// sample asked for, as a straight decode would.
//
// Refusals are results: refusal() says why a file was not taken (no audio
// stream, protected by DRM, not a container the reader knows, damaged).

#include "audio/readers/FileReader.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace tonaro {

struct LibavState;

class FileReaderLibav : public FileReader {
public:
    enum class Refusal {
        None, // taken
        NotMedia, // no container this reader knows (or an empty file)
        NoAudioStream, // a container without a stream of sound
        Protected, // the sound is encrypted (iTunes FairPlay, CENC)
        Damaged, // a known container that does not decode
    };

    explicit FileReaderLibav(std::u16string_view path);
    ~FileReaderLibav() override;

    // At most min(n, 8192) frames of the pending decoded frame; decodes the
    // next one only when nothing is pending. Empty at the end.
    Chunk read(int32_t n) override;

    bool is_end() override;
    int64_t position() override;
    // The next read starts exactly at the frame asked for. A seek the file
    // cannot serve leaves the reader at its end until the next seek.
    void seek(int64_t units) override;

    Refusal refusal() const { return m_refusal; }

    // Whether a file's first bytes (`head`, 16 or more) begin a container or
    // stream that only this reader reads: an MP4/MOV box, Matroska's EBML
    // header, ASF's header object, AIFF's FORM, an ADTS or an AC-3 frame.
    // open_media asks this reader before the MP3 reader for such a file: in
    // a long AAC stream's bytes two consistent MP3 frame headers turn up.
    static bool begins_as_own_format(std::span<const uint8_t> head);
    // "no audio stream", "protected", ... for messages and logs.
    static const char* refusal_text(Refusal refusal);

protected:
    int32_t pump_request(int64_t units_left) override;

private:
    Refusal open_stream(std::u16string_view path);

    std::unique_ptr<LibavState> m_state;
    Refusal m_refusal { Refusal::NotMedia };
};

}
