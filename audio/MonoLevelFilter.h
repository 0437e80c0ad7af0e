#pragma once
// Mixes 8- or 16-bit PCM of any channel count to 16-bit mono, remembers the
// loudest mono frame it has seen (as an exact fraction of full scale) and,
// once a gain is set, scales every frame by it. The conversion job runs it
// twice over one range: first to measure, then to raise the level.

#include "audio/LevelFilter.h"

#include <cstdint>

namespace tonaro {

class MonoLevelFilter : public LevelFilter {
public:
    // The peak is the mono frame's sum over (channels * 32767) when
    // positive, over (channels * -32768) when negative.
    void measure(const Chunk& input) override;

protected:
    Chunk transform(const Chunk& input) override;
};

}
