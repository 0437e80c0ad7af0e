#pragma once
// The tag frame that LAME, ffmpeg and most other encoders write first in an
// MP3 stream. It is a well-formed Layer III frame that carries no audio:
// where its side information would be it holds "Xing" (variable bitrate) or
// "Info" (constant bitrate), or 32 bytes after its header "VBRI" (the
// Fraunhofer encoder's tag). Decoded as audio it is 1152 (or 576) samples of
// silence; read as a tag it gives the count of audio frames that follow and
// the byte length of the stream, hence the exact duration of a VBR file.
//
// Xing/Info layout, big-endian, at the side-information offset: the marker,
// 32-bit flags (1 frames, 2 bytes, 4 table of contents, 8 quality), then the
// fields the flags name, in that order. VBRI layout, big-endian, 36 bytes
// into the frame: the marker, version (16), delay (16), quality (16),
// bytes (32), frames (32), then its table of contents.

#include "audio/readers/Mp3FrameHeader.h"

#include <cstdint>
#include <optional>
#include <span>

namespace tonaro {

struct Mp3TagFrame {
    enum class Kind { Xing, Info, Vbri };
    Kind kind { Kind::Xing };
    // Audio frames in the stream, the tag frame not counted.
    std::optional<uint32_t> frames;
    // Bytes of the stream from the tag frame's first byte to the audio's end.
    std::optional<uint32_t> bytes;

    // "Info" marks a constant-bitrate stream; the other two a variable one.
    bool variable_bitrate() const { return kind != Kind::Info; }
};

// The tag in `frame`, the bytes of a frame whose header is `header` (as
// many as the file holds, at most its frame length), or nothing when the
// frame is audio. A field the flags announce but the frame cannot hold in
// full counts as absent.
std::optional<Mp3TagFrame> parse_tag_frame(const FrameHeader& header, std::span<const uint8_t> frame);

}
