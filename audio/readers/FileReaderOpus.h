#pragma once
// Ogg Opus files, decoded by libopusfile reading through callbacks onto the
// reader's own File. read() delivers 16-bit PCM at 48 kHz, the rate Opus
// always decodes at (the rate named in the header is only the original's);
// libopusfile applies the header gain, soft-clips and noise-shape dithers
// on the way to 16 bits. The position unit is the 48 kHz sample frame.
//
// Mono and stereo streams keep their channels; a stream with more channels,
// or a chain whose links differ in channel count, is downmixed to stereo by
// the library so the PCM keeps one format from start to end.
//
// A file is taken only when its first Ogg page starts an Opus stream.
// Damaged streams never give more than the stream's length: a hole moves
// the position on, audio that goes back in time or past the end is cut.

#include "audio/readers/FileReader.h"

#include <cstdint>
#include <string_view>

struct OggOpusFile;

namespace tonaro {

class FileReaderOpus : public FileReader {
public:
    static constexpr int decode_rate = 48000;

    explicit FileReaderOpus(std::u16string_view path);
    ~FileReaderOpus() override;

    // At most min(n, 8192) frames: what one library read gives, maybe less.
    // Empty at the end of the stream.
    Chunk read(int32_t n) override;

    bool is_end() override;
    int64_t position() override;
    // The next read starts exactly at the frame asked for, with the audio
    // a straight decode gives there: decoding starts 0.4 s earlier so the
    // decoder has settled. A seek the stream cannot serve (a damaged or cut
    // file) leaves the reader at its end until the next seek.
    void seek(int64_t units) override;

protected:
    int32_t pump_request(int64_t units_left) override;

private:
    bool open_stream();
    bool choose_channels();

    OggOpusFile* m_file { nullptr };
    int m_channels { 0 };
    bool m_downmix { false };
    bool m_ended { false };
    // The stream's length, fixed once opened (the facts' size).
    int64_t m_total { 0 };
    int64_t m_position { 0 };
};

}
