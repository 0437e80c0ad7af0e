#pragma once
// GSM 6.10 in a RIFF WAVE file, Microsoft packing (format tag 49): 65-byte
// blocks of two frames, 320 samples, mono at 8000 Hz. Hands out raw blocks
// for DecoderGSM; the chunks carry no format.

#include "audio/readers/FileReaderWaveBlocks.h"

namespace tonaro {

class WaveFormatGSM : public WaveFormatBlocks {
private:
    // Extension size (not used), samples per block.
    bool read_extension(pelmo::File& file) override;
    // The "fact" sample count; accepts only the one layout GSM WAVs use.
    bool read_extra(pelmo::File& file) override;
};

class FileReaderGSM : public FileReaderWaveBlocks {
public:
    explicit FileReaderGSM(std::u16string_view path);

    const WaveFormatGSM& gsm_format() const { return static_cast<const WaveFormatGSM&>(format()); }

protected:
    void label(Chunk&) override { }
};

}
