#pragma once
// The fades of a saved ring tone, applied while a selection of known length
// plays (the preview), so that what is heard is what will be saved: the
// first `fade_in` seconds rise from silence as FadeFilter raises them (the
// first frame silent), the last `fade_out` seconds of the `length` fall to
// silence as TailFadeFilter lowers them (the last frame silent), in that
// order and with the same rounding. The saved file learns where its end is
// when its stream ends; the preview knows it from the marks, so it counts
// frames instead of holding them back. 8- or 16-bit PCM of any channel
// count; pulled or pushed.

#include "audio/TransformFilter.h"

#include <cstdint>

namespace tonaro {

class SelectionFadeFilter : public TransformFilter {
public:
    // Seconds; a fade of 0 (or less) is no fade. Restarts the count.
    void configure(double fade_in, double fade_out, double length);
    // Counts from the selection's first frame again.
    void restart();

protected:
    Chunk transform(const Chunk& input) override;

private:
    double m_fade_in { 0 };
    double m_fade_out { 0 };
    double m_length { 0 };
    int64_t m_counter { 0 };
};

}
