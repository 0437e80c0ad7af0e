#pragma once
// Native FLAC files, decoded by libFLAC's stream decoder reading through
// callbacks onto the reader's own File. read() delivers 16-bit PCM from one
// decoded FLAC frame at a time; the position unit is the sample frame, and
// position() is exact: the next frame read() hands out.
//
// A file is taken only when it begins with "fLaC" (after an ID3v2 tag, if
// any) and its STREAMINFO block reads; the length comes from STREAMINFO, or
// from one counting pass when the encoder could not write it there.
// Damaged streams never give more than that length: frames that go back in
// time are dropped, frames past the end are cut, and a lost frame moves the
// position on to the next good one.

#include "audio/readers/FileReader.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace tonaro {

struct FlacState;

class FileReaderFLAC : public FileReader {
public:
    explicit FileReaderFLAC(std::u16string_view path);
    ~FileReaderFLAC() override;

    // At most n frames of the pending decoded FLAC frame; decodes the next
    // one only when nothing is pending. Empty at the end of the stream.
    Chunk read(int32_t n) override;

    bool is_end() override;
    int64_t position() override;
    // Drops what is pending; the next read starts exactly at the frame
    // asked for. A seek the stream cannot serve (a damaged or cut file)
    // leaves the reader at its end until the next seek.
    void seek(int64_t units) override;

    // A decoded sample of `bits` bits (4 to 32) as 16 bits: wider samples
    // are rounded to the nearest step and clamped, narrower ones scaled up.
    static int16_t to_16_bits(int32_t sample, unsigned bits);
    // Where a native FLAC stream's "fLaC" would start in a file beginning
    // with `head`: after an ID3v2 tag if there is one, else 0.
    static uint64_t stream_start(std::span<const uint8_t> head);

protected:
    int32_t pump_request(int64_t units_left) override;

private:
    bool open_stream();
    bool begins_as_flac();
    bool count_frames();
    bool decode_frame();
    bool take_decoded();

    std::unique_ptr<FlacState> m_state;
    bool m_ended { false };
    // The stream's length, fixed once opened (the facts' size).
    int64_t m_total { 0 };
    int64_t m_position { 0 };
    Chunk m_pending;
};

}
