#pragma once
// The rates libavcodec's AAC encoder takes, shared by the M4R writer and
// the engine's side of it (M4rWriter::aac_rate_for answers without the
// module).

#include <iterator>

namespace tonaro {

// The rates of MPEG-4 audio (ISO/IEC 14496-3, sampling frequency index),
// which libavcodec's AAC encoder takes, from the lowest.
inline constexpr int aac_rates[]
    = { 7350, 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000 };

// The rate itself when the encoder takes it, else the next higher one it
// takes (the highest for a rate above them all).
constexpr int aac_encoder_rate_for(int rate)
{
    for (int candidate : aac_rates) {
        if (candidate >= rate)
            return candidate;
    }
    return aac_rates[std::size(aac_rates) - 1];
}

}
