#pragma once
// MPEG audio framing (MPEG-1, MPEG-2, MPEG-2.5; Layers I, II, III). The
// reader finds frames and hands out one frame per read(); it decodes
// nothing (DecoderMP3 does). Its position unit is the byte of the file.
//
// A frame is accepted only when it matches the first confirmed frame in
// version, layer, sample rate, samples per frame and channels; the first
// frame is confirmed by a consistent second header exactly one frame
// length behind it, so leading junk (an ID3v2 tag, say) is skipped.
// The file is read through a window of 10000 bytes, refilled when fewer
// than 2000 unparsed bytes remain.

#include "audio/readers/FileReader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tonaro {

struct FrameHeader {
    int32_t version { 0 }; // 1 = MPEG-1, 2 = MPEG-2, 3 = MPEG-2.5
    int32_t layer { 0 };   // 1, 2 or 3
    int32_t channels { 0 };
    int32_t sample_rate { 0 };
    int32_t kbps { 0 };
    int32_t frame_length { 0 }; // bytes, header included
    int32_t samples { 0 };      // per channel
};
static_assert(sizeof(FrameHeader) == 7 * sizeof(int32_t));

// The frame header in the first four bytes, or nothing when they are not a
// header this program decodes (free format included). Needs 4 bytes.
std::optional<FrameHeader> parse_header(std::span<const uint8_t> bytes);
// Whether two headers can belong to one stream: same version, layer,
// sample rate, samples per frame and channels (bitrates may differ).
bool same_stream(const FrameHeader& a, const FrameHeader& b);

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
    // 2000 bytes where the file has them. `channels` holds the frame length.
    Chunk read(int32_t n) override;

    bool is_open() override;
    bool is_end() override;
    int channels() override;
    int bits() override;
    int rate() override;
    int bitrate() override;
    int32_t size() override;
    int32_t position() override;
    void seek(int32_t units) override;
    double units_per_second() override;

    // The first confirmed frame; kbps holds the averaged bitrate. Seeks to
    // a byte before this frame start at it.
    FrameHeader first_header();

protected:
    int32_t pump_request(int32_t units_left) override;

private:
    bool confirm_first_frame();
    void average_bitrate();
    void seek_unlocked(int32_t offset);
    bool at_end() const;
    int32_t parse_offset() const { return m_consumed - m_window_end + m_parse; }
    std::optional<FrameHeader> find_sync();
    std::optional<FrameHeader> find_next();
    bool read_more(int32_t keep_at_least = refill_below);

    int32_t m_file_size { 0 };
    FrameHeader m_first;
    // File offset of the first confirmed frame: seeks before it start there,
    // so junk before the audio is never handed out as frames.
    int32_t m_first_offset { 0 };
    int32_t m_consumed { 0 };
    bool m_valid { false };
    uint8_t m_window[window_size];
    int32_t m_window_end { 0 };
    int32_t m_parse { 0 };
};

}
