#pragma once
// Checking our decoders against independent ones: decode a media file to
// the end, and compare two PCM streams after finding the delay between
// them (decoders start at different samples), as a signal-to-difference
// ratio in dB over the overlap.

#include "audio/DataNode.h"
#include "audio/MediaFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace tonaro::test {

struct Pcm {
    int channels { 0 };
    int rate { 0 };
    std::vector<int16_t> samples;
    size_t frames() const { return channels ? samples.size() / size_t(channels) : 0; }
};

// Pulls the media's PCM source until it runs dry (or max_reads reads).
inline Pcm decode_all(MediaFile& media, int32_t per_read = 4096, int max_reads = 1 << 20)
{
    Pcm pcm;
    for (int i = 0; i < max_reads; ++i) {
        Chunk chunk = media.source().read(per_read);
        if (chunk.empty())
            break;
        pcm.channels = chunk.channels;
        pcm.rate = chunk.rate;
        const uint8_t* p = chunk.data();
        for (uint32_t b = 0; b + 1 < chunk.length(); b += 2)
            pcm.samples.push_back(int16_t(uint16_t(p[b] | p[b + 1] << 8)));
    }
    return pcm;
}

inline Pcm make_pcm(int channels, int rate, std::vector<int16_t> samples)
{
    Pcm pcm;
    pcm.channels = channels;
    pcm.rate = rate;
    pcm.samples = std::move(samples);
    return pcm;
}

struct Comparison {
    int lag { 0 }; // ours[i + lag] matches reference[i]: our extra leading frames
    double sdr_db { 0 }; // signal-to-difference ratio over the overlap
    size_t overlap { 0 }; // frames compared
    int max_difference { 0 };
};

// ours[i + lag] is compared with reference[i] (lag may be negative). The
// lag is the one in [-max_lag, max_lag] that best matches a probe window,
// then the whole overlap is measured.
inline Comparison compare_aligned(const Pcm& ours, const Pcm& reference, int max_lag)
{
    Comparison result;
    const int ch = std::max(reference.channels, 1);
    const int64_t n_ours = int64_t(ours.frames());
    const int64_t n_ref = int64_t(reference.frames());
    auto error_at = [&](int lag, int64_t from, int64_t count) {
        double error = 0;
        for (int64_t i = from; i < from + count; ++i) {
            const int64_t j = i + lag;
            if (i < 0 || i >= n_ref || j < 0 || j >= n_ours)
                return std::numeric_limits<double>::infinity();
            for (int c = 0; c < ch; ++c) {
                const double d
                    = double(ours.samples[size_t(j * ch + c)]) - reference.samples[size_t(i * ch + c)];
                error += d * d;
            }
        }
        return error;
    };
    // Probe a stretch in the middle of the reference, clear of both ends.
    const int64_t probe = std::min<int64_t>(4096, std::max<int64_t>(n_ref / 4, 1));
    const int64_t probe_from = std::max<int64_t>(max_lag, n_ref / 2 - probe / 2);
    double best = std::numeric_limits<double>::infinity();
    for (int lag = -max_lag; lag <= max_lag; ++lag) {
        const double e = error_at(lag, probe_from, probe);
        if (e < best) {
            best = e;
            result.lag = lag;
        }
    }
    const int64_t from = std::max<int64_t>(0, -result.lag);
    const int64_t to = std::min<int64_t>(n_ref, n_ours - result.lag);
    double signal = 0, error = 0;
    for (int64_t i = from; i < to; ++i) {
        for (int c = 0; c < ch; ++c) {
            const double r = reference.samples[size_t(i * ch + c)];
            const double d = double(ours.samples[size_t((i + result.lag) * ch + c)]) - r;
            signal += r * r;
            error += d * d;
            result.max_difference = std::max(result.max_difference, int(std::abs(d)));
        }
    }
    result.overlap = size_t(std::max<int64_t>(to - from, 0));
    result.sdr_db = error == 0 ? 200.0 : 10 * std::log10(signal / error);
    return result;
}

}
