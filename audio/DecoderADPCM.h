#pragma once
// Microsoft ADPCM to 16-bit PCM. Each input chunk holds whole blocks
// labelled with channels, bits (4), rate and block align; every block is
// decoded on its own (no state crosses blocks), with the standard
// coefficient and adaptation tables, not the pairs stored in the file.

#include "audio/Converter.h"

#include <cstdint>
#include <span>

namespace tonaro {

class DecoderADPCM : public Converter {
public:
    // Samples per channel in one block of block_align bytes; 0 when the
    // layout cannot hold a block header.
    static int32_t samples_per_block(int32_t channels, int32_t bits, int32_t block_align);

    // Decodes one block into samples_per_block × channels interleaved
    // samples. A predictor index above 6 leaves the output untouched.
    static void decode_block(std::span<const uint8_t> block, int32_t channels, int32_t samples_per_block,
        int16_t* out);

protected:
    Chunk convert(const Chunk& input) override;
    int32_t input_units(int32_t) override { return 1; }
};

}
