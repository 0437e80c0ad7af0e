/*
 * Decodes an MP3 with the external tools ffprobe and mpg123, then checks it against what a ring
 * tone must be. decode_ring_tone fills a DecodedRingTone one step at a time and returns early
 * whenever a step fails, which leaves decoded false. expect_ring_tone asserts on decoded first, so
 * a file that is not MP3 or does not decode fails there and never reaches the length or level
 * checks.
 */
#include "tests/app/support/RingToneCheck.h"

#include "tests/audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tonaro::testing {

double DecodedRingTone::peak() const
{
    int largest = 0;
    for (short s : samples)
        largest = std::max(largest, std::abs(int(s)));
    // Dividing by 32768 makes -32768 read as exactly 1.0, and a peak sample of 24576 gives 0.75.
    return largest / 32768.0;
}

DecodedRingTone decode_ring_tone(const std::string& path)
{
    DecodedRingTone result;
    std::string probe;
    if (!test::run_tool({ "ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                            "stream=sample_rate,channels,codec_name", "-of", "default=nw=1", path },
            &probe))
        return result;
    // Any codec other than MP3 returns with rate, channels and samples all still zero.
    if (probe.find("codec_name=mp3") == std::string::npos)
        return result;
    auto value = [&](const std::string& key) {
        size_t at = probe.find(key + "=");
        // A key missing from ffprobe's output reads as 0, and a zero rate or channel count makes
        // seconds() return 0.
        return at == std::string::npos ? 0 : std::atoi(probe.c_str() + at + key.size() + 1);
    };
    result.rate = value("sample_rate");
    result.channels = value("channels");
    std::string raw;
    if (!test::run_tool({ "mpg123", "-q", "--no-gapless", "-s", path }, &raw))
        return result;
    result.samples.resize(raw.size() / 2);
    for (size_t i = 0; i < result.samples.size(); ++i)
        result.samples[i] = short(uint8_t(raw[2 * i]) | (uint8_t(raw[2 * i + 1]) << 8));
    result.decoded = !result.samples.empty();
    return result;
}

void expect_ring_tone(const std::string& path, double range_seconds, double lost_at_start)
{
    SCOPED_TRACE(path);
    const DecodedRingTone tone = decode_ring_tone(path);
    ASSERT_TRUE(tone.decoded);
    EXPECT_EQ(tone.channels, 1);
    // The encoder puts 576 samples of delay in front and pads the last
    // frame; a flush may add one more frame. Frames hold 1152 samples at
    // 32 kHz and up, 576 below.
    const double frame = (tone.rate >= 32000 ? 1152.0 : 576.0) / tone.rate;
    // At 44100 Hz a frame lasts 1152/44100 ≈ 26.1 ms and the delay 576/44100 ≈ 13.1 ms, so a 10 s
    // range must decode to between 10.013 s minus lost_at_start and about 10.065 s.
    const double delay = 576.0 / tone.rate;
    EXPECT_GE(tone.seconds(), range_seconds + delay - lost_at_start);
    EXPECT_LE(tone.seconds(), range_seconds + delay + 2 * frame);
    // Levelled to 3/4 of full scale; MP3 coding moves sample peaks by
    // about -1 .. +2 dB.
    const double level_db = 20 * std::log10(tone.peak() / 0.75);
    EXPECT_GT(level_db, -1.0);
    EXPECT_LT(level_db, 2.0);
}

}
