#pragma once
// Fades the end of a pushed stream to silence: its last `seconds` fall
// linearly from full level to nothing. Where the end lies is only known
// once the stream has ended (a reader's range is counted in its own units,
// and a damaged file may end early), so the stage holds back the latest
// `seconds` of audio and lets older chunks through untouched; finish()
// then fades what it holds and pushes it on. A stream shorter than the fade
// is faded whole, from full level at its first frame. 8- or 16-bit PCM of
// any channel count; push only.

#include "audio/DataNode.h"

#include <cstdint>
#include <deque>

namespace tonaro {

class TailFadeFilter : public DataSink, public DataSource {
public:
    // seconds > 0; anything else (0, negative, NaN) passes the stream unchanged.
    explicit TailFadeFilter(double seconds);
    ~TailFadeFilter() override;

    Flow on_data(const Chunk& chunk) override;
    Chunk read(int32_t) override { return Chunk(); }

    // The stream has ended: fades the audio held back and pushes it on.
    void finish();

    // Frames in `seconds` at `rate`: at least 1 for any fade at all.
    static int64_t fade_frames(double seconds, int rate);

private:
    const double m_seconds;
    std::deque<Chunk> m_held;
    int64_t m_held_frames { 0 };
};

}
