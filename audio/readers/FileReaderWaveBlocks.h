#pragma once
// The WAV readers of coded formats (Microsoft ADPCM, GSM 6.10): they hand
// out whole coded blocks, and their unit is one block. next_block counts
// the blocks handed out since the start (or the last seek).

#include "audio/readers/FileReaderWave.h"

namespace tonaro {

class FileReaderWaveBlocks : public FileReaderWave {
public:
    // Up to n whole blocks (fewer at the end of the data, none past it).
    Chunk read(int32_t blocks) override;

    bool is_end() override;
    int bits() override { return 16; }
    // Fact sample count / samples per block, but no more blocks than the
    // file holds after the data start.
    int32_t size() override;
    int32_t position() override;
    void seek(int32_t block) override;
    // Blocks per second: rate / samples per block.
    double units_per_second() override;

protected:
    FileReaderWaveBlocks(std::u16string_view path, std::unique_ptr<WaveFormat> format, int32_t pump_batch);

    virtual uint32_t fact_sample_count() const = 0;
    virtual uint32_t samples_per_block() const = 0;
    // Sets the format the blocks of this coding carry downstream.
    virtual void label(Chunk& blocks) = 0;

    int32_t pump_request(int32_t units_left) override;

private:
    int32_t m_next_block { 0 };
    int32_t m_pump_batch;
};

}
