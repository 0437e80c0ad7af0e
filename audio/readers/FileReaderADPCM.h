#pragma once
// Microsoft ADPCM in a RIFF WAVE file (format tag 2). Hands out raw blocks,
// labelled with channels, bits (4), rate and block align, for DecoderADPCM.

#include "audio/readers/FileReaderWaveBlocks.h"

#include <vector>

namespace tonaro {

class WaveFormatADPCM : public WaveFormatBlocks {
public:
    struct CoefficientPair {
        int16_t first;
        int16_t second;
    };

    uint16_t pair_count { 0 };
    std::vector<CoefficientPair> pairs;

private:
    // Extension size (not used), samples per block, pair count, the pairs.
    bool read_extension(pelmo::File& file) override;
    // The "fact" sample count; accepts mono or stereo 4-bit data with the
    // seven standard pairs and a block that holds at least its header.
    bool read_extra(pelmo::File& file) override;
};

class FileReaderADPCM : public FileReaderWaveBlocks {
public:
    explicit FileReaderADPCM(std::u16string_view path);

    const WaveFormatADPCM& adpcm_format() const { return static_cast<const WaveFormatADPCM&>(format()); }

protected:
    void label(Chunk& blocks) override;
    // A block decodes from its header on: 7 bytes per channel.
    int32_t least_partial_block() const override { return 7 * format().channels; }
};

}
