#pragma once
// The WAV readers of coded formats (Microsoft ADPCM, GSM 6.10): they hand
// out coded blocks, and their unit is one block. next_block counts the
// blocks handed out since the start (or the last seek).
//
// The "fact" chunk counts the samples of the stream; when the count ends
// inside a block, that last block is still read, and its chunk says how
// many of its sample frames belong to the stream (last_block_frames), so
// the decoder delivers exactly the counted samples. Where a coding can
// decode a block cut short (ADPCM, from its header on), a last block that
// the data chunk ends inside is read with the bytes it has.

#include "audio/readers/FileReaderWave.h"

namespace tonaro {

// What a coded format's header says of its blocks.
class WaveFormatBlocks : public WaveFormat {
public:
    uint16_t samples_per_block { 0 };
    // The "fact" chunk's count of the stream's samples.
    uint32_t fact_sample_count { 0 };
};

class FileReaderWaveBlocks : public FileReaderWave {
public:
    // Up to n whole blocks (fewer at the end of the data, none past it).
    Chunk read(int32_t blocks) override;

    // The blocks the fact sample count reaches into (rounded up), but no
    // more than the data holds.
    int64_t size() override;
    int64_t position() override;
    void seek(int64_t block) override;

    const WaveFormatBlocks& block_format() const { return static_cast<const WaveFormatBlocks&>(format()); }

protected:
    // The blocks decode to 16 bits; a second holds rate / samples per block
    // blocks.
    FileReaderWaveBlocks(std::u16string_view path, std::unique_ptr<WaveFormatBlocks> format,
        int32_t pump_batch);
    // Sets the format the blocks of this coding carry downstream.
    virtual void label(Chunk& blocks) = 0;
    // The fewest bytes of a block cut short by the end of the data that
    // still decode to samples; 0 when only whole blocks do.
    virtual int32_t least_partial_block() const { return 0; }

    int32_t pump_request(int64_t units_left) override;

private:
    // The blocks of the stream and the shape of its last one.
    struct Extent {
        int64_t blocks { 0 };
        int64_t last_bytes { 0 }; // bytes of the last block in the file
        int32_t last_frames { 0 }; // frames of the stream in it; 0: all
    };
    Extent extent();

    int64_t m_next_block { 0 };
    int32_t m_pump_batch;
};

}
