#pragma once
// Microsoft ADPCM to 16-bit PCM. Each input chunk holds blocks labelled
// with channels, bits (4), rate and block align; every block is decoded on
// its own (no state crosses blocks), with the standard coefficient and
// adaptation tables, not the pairs stored in the file. The chunk's last
// block may end the stream: it is then cut short in the file (it decodes
// the samples its bytes hold) or holds fewer frames of the stream than a
// block (last_block_frames), and only those are delivered.

#include "audio/Converter.h"

#include <cstdint>
#include <span>

namespace tonaro {

class DecoderADPCM : public Converter {
public:
    // Samples per channel in one block of block_align bytes; 0 when the
    // layout cannot hold a block header.
    static int32_t samples_per_block(int32_t channels, int32_t bits, int32_t block_align);

    // The sample frames a block of `bytes` bytes decodes to: its header's
    // two, then two per byte (mono) or one per byte pair of nibbles
    // (stereo); at most samples_per_block, 0 without a whole header.
    static int32_t frames_in_block(int32_t channels, int32_t samples_per_block, int32_t bytes);

    // Decodes one block into samples_per_block × channels interleaved
    // samples (fewer when the block is cut short; the rest of the output
    // is left untouched). A predictor index above 6 leaves it untouched.
    static void decode_block(std::span<const uint8_t> block, int32_t channels, int32_t samples_per_block,
        int16_t* out);

protected:
    Chunk convert(const Chunk& input) override;
    int32_t input_units(int32_t) override { return 1; }
};

}
