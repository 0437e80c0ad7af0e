#pragma once
// One frame of 8- or 16-bit PCM scaled by num / den, each sample truncated
// toward zero (0 <= num <= den): the fades' one rounding rule, shared so
// that what Listen plays and what is saved stay sample for sample alike.

#include <cstdint>

namespace tonaro {

inline void scale_frame(uint8_t* frame, int channels, int bits, int64_t num, int64_t den)
{
    for (int c = 0; c < channels; ++c) {
        if (bits == 16) {
            uint8_t* at = frame + 2 * c;
            const int64_t x = int16_t(uint16_t(at[0] | (at[1] << 8)));
            const uint16_t y = static_cast<uint16_t>(static_cast<int16_t>(x * num / den));
            at[0] = static_cast<uint8_t>(y);
            at[1] = static_cast<uint8_t>(y >> 8);
        } else {
            const int64_t x = int64_t(frame[c]) - 128;
            frame[c] = static_cast<uint8_t>(x * num / den + 128);
        }
    }
}

}
