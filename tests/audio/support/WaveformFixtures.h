#pragma once
// A file silent for `quiet` seconds, then loud until `seconds`: a beat
// every half second (a tone at full height that dies away), written by sox
// from PCM made here (44.1 kHz stereo, 16 bits); as MP3 by lame when
// asked. Empty on failure.

#include "audio/support/AudioTestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace tonaro::test {

inline constexpr int fixture_rate = 44100;
// The beats' amplitude as they begin, their spacing and how fast they fade.
inline constexpr int fixture_peak = 24000;
inline constexpr double fixture_beat = 0.5;
inline constexpr double fixture_decay = 0.15;

inline std::string make_silent_then_loud(const std::string& name, double quiet, double seconds,
    bool mp3 = false)
{
    const int frames = static_cast<int>(seconds * fixture_rate);
    const int onset = static_cast<int>(quiet * fixture_rate);
    std::vector<uint8_t> raw;
    raw.reserve(size_t(frames) * 4);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / fixture_rate;
        const double since_beat = std::fmod(double(i - onset) / fixture_rate, fixture_beat);
        const double envelope = fixture_peak * std::exp(-since_beat / fixture_decay);
        const int16_t v = i < onset ? 0 : int16_t(std::lround(envelope * std::sin(2 * M_PI * 441 * t)));
        for (int channel = 0; channel < 2; ++channel) {
            raw.push_back(uint8_t(v & 0xFF));
            raw.push_back(uint8_t((v >> 8) & 0xFF));
        }
    }
    const std::string raw_path = work_path(name + ".raw");
    const std::string wav = work_path(name + ".wav");
    if (!write_bytes(raw_path, raw)
        || !run_tool({ "sox", "-q", "-D", "-t", "raw", "-r", std::to_string(fixture_rate), "-e",
            "signed-integer", "-b", "16", "-c", "2", "-L", raw_path, wav }))
        return {};
    if (!mp3)
        return wav;
    const std::string out = work_path(name + ".mp3");
    if (!run_tool({ "lame", "--quiet", "-b", "128", wav, out }))
        return {};
    return out;
}

}
