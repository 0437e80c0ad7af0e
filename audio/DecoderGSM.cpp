/*
 * Decodes WAV-packed GSM 6.10 through one libgsm state that lasts the node's life and carries
 * across chunks. Each chunk's whole 65-byte blocks become 320 mono 16-bit samples each, and the
 * final block is trimmed when the stream ends inside it. Without a state, every convert returns an
 * empty chunk.
 */
#include "audio/DecoderGSM.h"

#include <gsm.h>

namespace tonaro {

namespace {

constexpr int32_t first_half_bytes = 33;
constexpr int32_t frame_samples = 160;

}

DecoderGSM::DecoderGSM()
    : m_gsm(gsm_create())
{
    if (!m_gsm)
        return;
    int one = 1;
    gsm_option(m_gsm, GSM_OPT_WAV49, &one);
}

DecoderGSM::~DecoderGSM()
{
    if (m_gsm)
        gsm_destroy(m_gsm);
}

Chunk DecoderGSM::convert(const Chunk& input)
{
    // Trailing bytes short of a whole block are not decoded.
    const uint32_t blocks = input.length() / block_bytes;
    if (!m_gsm || blocks == 0)
        return Chunk();
    Chunk output = Chunk::sized(blocks * samples_per_block * 2);
    auto* samples = reinterpret_cast<gsm_signal*>(output.writable());
    // libgsm reads through a non-const pointer but does not write.
    auto* block = const_cast<gsm_byte*>(input.data());
    for (uint32_t i = 0; i < blocks; ++i) {
        gsm_decode(m_gsm, block, samples);
        // The second frame starts at byte 33 of the block.
        gsm_decode(m_gsm, block + first_half_bytes, samples + frame_samples);
        block += block_bytes;
        samples += samples_per_block;
    }
    output.set_format(1, 16, 8000);
    // The stream may end inside the last block.
    if (input.last_block_frames > 0 && input.last_block_frames < samples_per_block)
        output = Chunk::slice(output, 0,
            ((blocks - 1) * samples_per_block + uint32_t(input.last_block_frames)) * 2);
    // For example, 3 blocks with last_block_frames 100 keep (2 * 320 + 100) * 2 = 1480 of 1920
    // bytes.
    return output;
}

}
