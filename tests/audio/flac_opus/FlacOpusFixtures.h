#pragma once
// Fixtures for the FLAC and Opus reader tests, made by the real encoders
// (flac, opusenc) from sox's test signal, and the reference decoders' PCM
// (flac -d, opusdec), all in the test's work folder.

#include "audio/MediaFile.h"
#include "audio/media/DecoderCheck.h"
#include "audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace tonaro::test {

struct SignalSpec {
    int rate;
    int channels;
    int bits;
    double seconds;
};

// sox's test signal as a WAV, made once per name.
inline std::string signal_wav(const std::string& name, const SignalSpec& s)
{
    static std::map<std::string, std::string> made;
    const std::string path = work_path(name + ".wav");
    if (made.count(path))
        return path;
    EXPECT_TRUE(sox_make_wav(path, s.rate, s.channels, s.bits, s.seconds));
    made[path] = path;
    return path;
}

inline std::string make_flac(const std::string& name, const SignalSpec& s)
{
    const std::string out = work_path(name + ".flac");
    EXPECT_TRUE(run_tool({ "flac", "--silent", "--force", "-o", out, signal_wav(name, s) }));
    return out;
}

inline std::string make_opus(const std::string& name, const SignalSpec& s)
{
    const std::string out = work_path(name + ".opus");
    EXPECT_TRUE(run_tool({ "opusenc", "--quiet", signal_wav(name, s), out }));
    return out;
}

// flac -d's PCM as 16 bits: sox reads flac's WAV (8, 16 or 24 bits) and
// reduces it without dither, rounding to the nearest step.
inline Pcm flac_reference(const std::string& path, int channels, int rate)
{
    const std::string wav = path + ".ref.wav";
    EXPECT_TRUE(run_tool({ "flac", "--silent", "--force", "--decode", "-o", wav, path }));
    return make_pcm(channels, rate, sox_decode_s16(wav));
}

// opusdec's 16-bit PCM at 48 kHz, dithered as opusdec dithers.
inline Pcm opusdec_reference(const std::string& path, int channels,
    const std::vector<std::string>& options = {})
{
    const std::string wav = path + ".ref.wav";
    std::vector<std::string> argv { "opusdec", "--quiet", "--rate", "48000" };
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), { path, wav });
    EXPECT_TRUE(run_tool(argv));
    return make_pcm(channels, 48000, sox_decode_s16(wav));
}

// opusdec's exact decode (floats, before any rounding) scaled to 16-bit
// full scale but not rounded: what a perfect 16-bit reduction aims at.
inline std::vector<double> opusdec_float_reference(const std::string& path,
    const std::vector<std::string>& options = {})
{
    const std::string raw = path + ".ref.f32";
    std::vector<std::string> argv { "opusdec", "--quiet", "--rate", "48000", "--float" };
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), { path, raw });
    EXPECT_TRUE(run_tool(argv));
    const std::vector<uint8_t> bytes = read_bytes(raw);
    std::vector<double> samples(bytes.size() / 4);
    for (size_t i = 0; i < samples.size(); ++i) {
        float f;
        std::memcpy(&f, bytes.data() + 4 * i, 4);
        samples[i] = double(f) * 32768.0;
    }
    return samples;
}

// Signal-to-difference ratio in dB of ours against a reference of the same
// length and alignment, over samples [from, to).
inline double sdr_db(const std::vector<int16_t>& ours, const std::vector<double>& reference, size_t from = 0)
{
    double signal = 0, error = 0;
    for (size_t i = from; i < std::min(ours.size(), reference.size()); ++i) {
        signal += reference[i] * reference[i];
        error += (ours[i] - reference[i]) * (ours[i] - reference[i]);
    }
    return error == 0 ? 200.0 : 10 * std::log10(signal / error);
}

inline std::vector<double> as_doubles(const std::vector<int16_t>& samples)
{
    return std::vector<double>(samples.begin(), samples.end());
}

// What a media delivers, laid on its timeline: each chunk at the position
// the reader reports for it (its position after the read, less the chunk's
// frames). `placed` marks the frames that were delivered.
struct Timeline {
    std::vector<int16_t> samples;
    std::vector<bool> placed;
    size_t delivered { 0 };
    bool out_of_order { false };
};

inline Timeline decode_on_timeline(MediaFile& media, int channels, int32_t per_read = 1024,
    int max_reads = 100000)
{
    MediaControl& control = media.control();
    const int32_t size = control.size();
    Timeline t;
    t.samples.assign(size_t(size) * size_t(channels), 0);
    t.placed.assign(size_t(size), false);
    int32_t last_end = control.position();
    for (int i = 0; i < max_reads; ++i) {
        Chunk chunk = media.source().read(per_read);
        if (chunk.empty())
            break;
        const int32_t frames = chunk.frames();
        const int32_t end = control.position();
        const int32_t start = end - frames;
        t.delivered += size_t(frames);
        if (start < last_end || start < 0 || end > size) {
            t.out_of_order = true;
            continue;
        }
        last_end = end;
        const std::vector<int16_t> s
            = as_s16(std::vector<uint8_t>(chunk.data(), chunk.data() + chunk.length()));
        std::copy(s.begin(), s.end(), t.samples.begin() + long(start) * channels);
        std::fill(t.placed.begin() + start, t.placed.begin() + end, true);
    }
    return t;
}

}
