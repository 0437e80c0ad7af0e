#pragma once
// Decodes MPEG audio frames (one per input chunk, as FileReaderMP3 hands
// them out) to 16-bit PCM with the libmad fixed-point decoder. Layer III
// frames borrow bits from earlier frames, so the libmad context lives
// across frames; reset() drops it after a jump in the stream.

#include "audio/Converter.h"

#include <memory>

namespace tonaro {

struct MadContext;

class DecoderMP3 : public Converter {
public:
    DecoderMP3();
    ~DecoderMP3() override;

    // A fresh libmad context; PCM already converted stays pending.
    void reset();

protected:
    Chunk convert(const Chunk& input) override;
    int32_t input_units(int32_t frames) override;

private:
    std::unique_ptr<MadContext> m_context;
};

}
