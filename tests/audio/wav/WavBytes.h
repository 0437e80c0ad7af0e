#pragma once
// Hand-made RIFF WAVE bytes for malformed-header tests: a list of chunks,
// each with its tag, payload and (optionally) a size field that lies.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tonaro::test {

struct RawChunk {
    std::string tag;
    std::vector<uint8_t> payload;
    std::optional<uint32_t> stated_size {};
    // RIFF's pad byte behind an odd payload (writers that leave it out exist).
    bool pad { false };
};

inline void put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

inline void put32(std::vector<uint8_t>& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The 16 core bytes of a fmt chunk.
inline std::vector<uint8_t> fmt_core(uint16_t tag, uint16_t channels, uint32_t rate,
    uint32_t bytes_per_second, uint16_t block_align, uint16_t bits)
{
    std::vector<uint8_t> out;
    put16(out, tag);
    put16(out, channels);
    put32(out, rate);
    put32(out, bytes_per_second);
    put16(out, block_align);
    put16(out, bits);
    return out;
}

inline std::vector<uint8_t> riff_wave(const std::vector<RawChunk>& chunks)
{
    std::vector<uint8_t> body { 'W', 'A', 'V', 'E' };
    for (const RawChunk& chunk : chunks) {
        body.insert(body.end(), chunk.tag.begin(), chunk.tag.end());
        put32(body, chunk.stated_size.value_or(static_cast<uint32_t>(chunk.payload.size())));
        body.insert(body.end(), chunk.payload.begin(), chunk.payload.end());
        if (chunk.pad && chunk.payload.size() % 2 != 0)
            body.push_back(0);
    }
    std::vector<uint8_t> out { 'R', 'I', 'F', 'F' };
    put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline std::vector<uint8_t> ramp(size_t n)
{
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(i * 7 + 1);
    return out;
}

inline std::vector<uint8_t> u32_bytes(uint32_t v)
{
    std::vector<uint8_t> out;
    put32(out, v);
    return out;
}

}
