#pragma once
// What a ring tone made by the program must be, checked with independent
// tools: an MP3 that mpg123 decodes, mono, as long as the marked range
// (plus the encoder's delay and padding, under two frames), with its peak
// at three quarters of full scale.

#include <string>
#include <vector>

namespace tonaro::testing {

struct DecodedRingTone {
    bool decoded { false };
    int rate { 0 };
    int channels { 0 };
    std::vector<short> samples; // interleaved
    double seconds() const { return rate && channels ? double(samples.size()) / channels / rate : 0.0; }
    // Peak as a fraction of full scale.
    double peak() const;
};

DecodedRingTone decode_ring_tone(const std::string& path);

// Adds a test failure for every way the file falls short of a ring tone of
// `range_seconds`. `lost_at_start`: what the source's decoder may lose
// after a jump (an MP3 decoder started afresh cannot decode the first
// frames that lean on the bit reservoir before them).
void expect_ring_tone(const std::string& path, double range_seconds, double lost_at_start = 0);

// What an MP3 range may lose at its start: the two frames a fresh decoder
// cannot rebuild from the bit reservoir, and the part of a frame before
// the first whole frame the reader finds at the jump.
inline constexpr double mp3_frames_lost_at_jump = 3 * 1152.0 / 44100;

}
