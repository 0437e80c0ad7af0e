#pragma once
// GSM 6.10 to 16-bit PCM through libgsm, in the Microsoft (WAV) packing:
// each 65-byte block is two frames, a 33-byte one and a 32-byte one, of 160
// samples each. libgsm alternates between the two halves by itself, so
// blocks must reach it whole and in order. Output is mono 8000 Hz. When
// the stream ends inside a chunk's last block (last_block_frames), only
// that block's counted samples are delivered.

#include "audio/Converter.h"

struct gsm_state;

namespace tonaro {

class DecoderGSM : public Converter {
public:
    static constexpr int32_t block_bytes = 65;
    static constexpr int32_t samples_per_block = 320;

    DecoderGSM();
    ~DecoderGSM() override;
    DecoderGSM(const DecoderGSM&) = delete;
    DecoderGSM& operator=(const DecoderGSM&) = delete;

protected:
    Chunk convert(const Chunk& input) override;
    // One upstream unit is a block of 320 samples; this asks for 160-sample
    // frames' worth, which is never too few.
    int32_t input_units(int32_t frames) override { return (frames + 159) / 160; }

private:
    gsm_state* m_gsm { nullptr };
};

}
