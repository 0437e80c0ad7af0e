#pragma once
// Tests hear what the wave-out device plays through SDL's "disk" audio
// driver: it writes every buffer it plays, at real-time pace, into the file
// that SDL_DISKAUDIOFILE names when a device is opened. Where the device had
// nothing to play it writes silence, so comparisons drop silent frames; test
// signals are made without any.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace disk_audio {

// Must run before the sound system starts (a static initialiser does).
inline bool use_disk_driver()
{
    setenv("SDL_AUDIODRIVER", "disk", 1);
    return true;
}

inline std::string work_file(const std::string& name)
{
    const char* work = std::getenv("TONARO_TEST_WORK");
    std::filesystem::path folder = work ? work : std::filesystem::temp_directory_path() / "tonaro-test";
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}

// Names the file the next opened device writes to (and empties it).
inline std::string capture_to(const std::string& name)
{
    std::string path = work_file(name);
    std::filesystem::remove(path);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    return path;
}

inline std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// The frames of `bytes` that are not all silence (0 for 16-bit, 128 for 8-bit).
inline std::vector<uint8_t> without_silence(const std::vector<uint8_t>& bytes, int channels, int bits)
{
    const size_t frame = static_cast<size_t>(channels * bits / 8);
    const uint8_t silence = bits == 8 ? 128 : 0;
    std::vector<uint8_t> kept;
    for (size_t at = 0; at + frame <= bytes.size(); at += frame) {
        bool silent = true;
        for (size_t i = 0; i < frame && silent; ++i)
            silent = bytes[at + i] == silence;
        if (!silent)
            kept.insert(kept.end(), bytes.begin() + static_cast<long>(at),
                bytes.begin() + static_cast<long>(at + frame));
    }
    return kept;
}

// A test signal without silent frames: every 16-bit sample is in
// [-20000, -1000] or [1000, 20000]; every 8-bit sample differs from 128.
// Samples of other widths are whole bytes, bits / 8 each.
inline std::vector<uint8_t> signal(int channels, int bits, int frames, int seed = 0)
{
    std::vector<uint8_t> bytes;
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            int step = (f * 37 + c * 101 + seed * 7) % 19001;
            int sign = ((f / 50 + c) % 2) ? -1 : 1;
            if (bits == 8) {
                bytes.push_back(static_cast<uint8_t>(128 + sign * (1 + step % 120)));
                continue;
            }
            // 16 bits, or wider formats as 16-bit values in their top bytes.
            for (int low = 16; low < bits; low += 8)
                bytes.push_back(0);
            int16_t v = static_cast<int16_t>(sign * (1000 + step));
            bytes.push_back(static_cast<uint8_t>(v & 0xFF));
            bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        }
    }
    return bytes;
}

}
