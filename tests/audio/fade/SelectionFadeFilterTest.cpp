// The preview's fades against the saved ring tone's: the same PCM through
// SelectionFadeFilter and through the job's own pair (FadeFilter rising
// from silence, then TailFadeFilter falling to it) comes out the same, frame
// for frame, whatever the chunking; and without fades it passes untouched.

#include "audio/SelectionFadeFilter.h"
#include "audio/FadeFilter.h"
#include "audio/TailFadeFilter.h"
#include "tests/audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace tonaro {
namespace {

// Every chunk is stamped at this rate, so seconds become frames as seconds * 8000: a 0.5 s fade is
// 4000 frames.
constexpr int rate = 8000;

// The count is in samples across all channels, not frames, at two bytes each.
Chunk pcm16(const int16_t* samples, size_t count, int channels)
{
    Chunk chunk = Chunk::copy_of(samples, static_cast<uint32_t>(count * 2));
    chunk.set_format(channels, 16, rate);
    return chunk;
}

// Interleaved frames whose values change from frame to frame and channel to channel, kept within
// -30000..30000; frame 1, channel 0 is 7919 - 30000 = -22081.
std::vector<int16_t> signal(int32_t frames, int channels)
{
    std::vector<int16_t> samples;
    for (int32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(int16_t((i * 7919 + c * 3001) % 60001 - 30000));
    return samples;
}

// Rebuilds each sample from its low byte, then its high byte.
std::vector<int16_t> samples_of(const test::CollectingSink& sink)
{
    const std::vector<uint8_t>& bytes = sink.bytes;
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return out;
}

// The saved file's way: the rise, then the fall held back to the end.
std::vector<int16_t> as_saved(const std::vector<int16_t>& input, int channels, double in, double out)
{
    // The rise runs from 0 to the fade-in length; the fall is held back to the stream's end.
    FadeFilter rise;
    rise.configure(0.0, in, true);
    TailFadeFilter fall(out);
    test::CollectingSink sink;
    connect(rise, &fall);
    connect(fall, &sink);
    // Chunks of 997 frames, which do not divide the rate, with a shorter last chunk from the min.
    const size_t step = size_t(997 * channels);
    for (size_t at = 0; at < input.size(); at += step)
        rise.on_data(pcm16(input.data() + at, std::min(step, input.size() - at), channels));
    // finish releases the held-back tail, so it must run while fall is still connected to the
    // sink.
    fall.finish();
    connect(rise, nullptr);
    connect(fall, nullptr);
    return samples_of(sink);
}

std::vector<int16_t> as_heard(const std::vector<int16_t>& input, int channels, double in, double out,
    size_t chunk_frames)
{
    SelectionFadeFilter fade;
    // The third argument is the selection's length in seconds: 48000 stereo samples / 2 / 8000 =
    // 3.0.
    fade.configure(in, out, double(input.size()) / channels / rate);
    test::CollectingSink sink;
    connect(fade, &sink);
    const size_t step = chunk_frames * size_t(channels);
    for (size_t at = 0; at < input.size(); at += step)
        fade.on_data(pcm16(input.data() + at, std::min(step, input.size() - at), channels));
    connect(fade, nullptr);
    return samples_of(sink);
}

}

TEST(SelectionFadeFilter, SoundsAsTheSavedRingToneFadesWhateverTheChunks)
{
    struct Case {
        const char* name;
        int channels;
        double in, out, seconds;
    };
    const Case cases[] = {
        { "both fades", 2, 0.5, 1.0, 3.0 },
        { "fade in only", 1, 1.0, 0.0, 2.0 },
        { "fade out only", 2, 0.0, 0.5, 2.0 },
        { "fades longer than the selection", 1, 3.0, 3.0, 1.5 },
        { "fades that overlap", 2, 1.0, 1.0, 1.5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> input = signal(int32_t(c.seconds * rate), c.channels);
        const std::vector<int16_t> saved = as_saved(input, c.channels, c.in, c.out);
        ASSERT_EQ(saved.size(), input.size());
        // The chunk sizes run from one frame up to more than any whole input (at most 24000 frames
        // here), so the last size sends everything in a single chunk.
        for (size_t chunk : { size_t(1), size_t(441), size_t(8000), size_t(100000) })
            EXPECT_EQ(as_heard(input, c.channels, c.in, c.out, chunk), saved) << chunk << " frames a chunk";
        // The first frame of a fade-in has a gain of zero, and the last frame of a fade-out also
        // ends at zero.
        if (c.in > 0) {
            EXPECT_EQ(saved.front(), 0);
        }
        if (c.out > 0) {
            EXPECT_EQ(saved.back(), 0);
        }
    }
}

TEST(SelectionFadeFilter, WithoutFadesEveryFramePassesUnchanged)
{
    const std::vector<int16_t> input = signal(4000, 2);
    EXPECT_EQ(as_heard(input, 2, 0.0, 0.0, 512), input);
}

}
