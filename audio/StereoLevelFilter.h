#pragma once
// Levels 8- or 16-bit PCM without mixing it down: the output is 16-bit with
// the channels the input had (the conversion job gives it mono or stereo),
// the peak is the loudest single sample of any channel (an exact fraction
// of full scale: over 32767 when positive, over -32768 when negative), and
// once a gain is set every sample of every channel is scaled by it, so the
// balance between the channels stays as it was. The Ogg Vorbis and M4R
// ring tones are levelled by it; the MP3 ring tone by MonoLevelFilter.

#include "audio/LevelFilter.h"

namespace tonaro {

class StereoLevelFilter : public LevelFilter {
public:
    void measure(const Chunk& input) override;

protected:
    Chunk transform(const Chunk& input) override;
};

}
