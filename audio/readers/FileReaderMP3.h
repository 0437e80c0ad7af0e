#pragma once
// MPEG audio framing (MPEG-1, MPEG-2, MPEG-2.5; Layers I, II, III). The
// reader finds frames and hands out one frame per read(); it decodes
// nothing (DecoderMP3 does). Its position unit is the byte of the file, and
// its size is the file's. Its facts: the first audio frame's channels and
// rate, 16 bits, and the mean bitrate; a second holds bitrate / 8 bytes,
// except for a VBR stream whose tag frame counts its frames: then the
// audio's bytes over its exact duration (frames × samples per frame /
// rate), unrounded.
//
// A frame is accepted only when it matches the first confirmed frame in
// version, layer, sample rate, samples per frame and channels; the first
// frame is confirmed by a consistent second header exactly one frame
// length behind it, so leading junk (an ID3v2 tag, say) is skipped.
// When that first frame is an encoder's tag frame (Xing, Info or VBRI; see
// Mp3TagFrame.h) it is kept for what it tells and never handed out: the
// audio starts at the frame behind it, and for a variable-bitrate stream
// its frame count gives the exact mean bitrate.
// The file is read through a window of 10000 bytes, refilled when fewer
// than 2000 unparsed bytes remain.

#include "audio/readers/FileReader.h"
#include "audio/readers/Mp3FrameHeader.h"
#include "audio/readers/Mp3TagFrame.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tonaro {

class FileReaderMP3 : public FileReader {
public:
    // Bytes of the window, and the unparsed bytes below which it refills.
    static constexpr int32_t window_size = 10000;
    static constexpr int32_t refill_below = 2000;
    // Zero bytes that follow a frame cut short by the end of the file: a
    // decoder may look a few bytes past a frame's end.
    static constexpr int32_t frame_guard = 8;

    explicit FileReaderMP3(std::u16string_view path);
    ~FileReaderMP3() override;

    // One frame (n is ignored): its bytes and what follows them, at least
    // 2000 bytes where the file has them. coded_bytes() is the frame's
    // length; the chunk carries no PCM format.
    Chunk read(int32_t n) override;

    bool is_end() override;
    int64_t position() override;
    void seek(int64_t units) override;

    // The first frame of audio (behind the tag frame, if there is one);
    // kbps holds the mean bitrate, rounded. Seeks to a byte before this
    // frame start at it.
    FrameHeader first_header();
    // The tag frame at the start of the stream, if there is one.
    std::optional<Mp3TagFrame> tag_frame();

protected:
    int32_t pump_request(int64_t units_left) override;

private:
    bool open_stream();
    bool confirm_first_frame();
    void take_tag_frame();
    bool bitrate_from_tag();
    void average_bitrate();
    void seek_unlocked(int64_t offset);
    bool at_end() const;
    int64_t parse_offset() const { return m_consumed - m_window_end + m_parse; }
    std::optional<FrameHeader> find_sync();
    std::optional<FrameHeader> find_next();
    bool read_more(int32_t keep_at_least = refill_below);

    int64_t m_file_size { 0 };
    FrameHeader m_first;
    std::optional<Mp3TagFrame> m_tag;
    int32_t m_tag_length { 0 };
    // Bits per second as bitrate() reports it, and bytes per second.
    int32_t m_bitrate { 0 };
    double m_bytes_per_second { 0 };
    // File offset of the first frame of audio: seeks before it start there,
    // so junk and the tag frame before the audio are never handed out.
    int64_t m_first_offset { 0 };
    int64_t m_consumed { 0 };
    uint8_t m_window[window_size];
    int32_t m_window_end { 0 };
    int32_t m_parse { 0 };
};

}
