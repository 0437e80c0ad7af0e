#include "audio/DecoderADPCM.h"

#include "audio/readers/ByteSpanReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tonaro {

namespace {

constexpr int32_t coefficients[7][2]
    = { { 256, 0 }, { 512, -256 }, { 0, 0 }, { 192, 64 }, { 240, 0 }, { 460, -208 }, { 392, -232 } };
constexpr int32_t adaptation[16]
    = { 230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230 };
constexpr int max_channels = 2;
// Per channel in the block header: predictor index (1 byte) and three
// 16-bit values (delta, first sample, second sample).
constexpr int32_t header_bytes_per_channel = 7;
// Valid streams keep delta far below this (it scales a 4-bit step onto the
// 16-bit range); a hostile one would grow it until the arithmetic overflows.
constexpr int32_t max_delta = 1 << 20;

// One channel's predictor while a block is decoded. Every product stays
// within 32 bits: |sample| <= 32768, |coefficient| <= 512, delta <= 2^20,
// adaptation <= 768.
struct ChannelState {
    int32_t c1 { 0 };
    int32_t c2 { 0 };
    int32_t delta { 0 };
    int32_t s1 { 0 }; // most recent sample
    int32_t s2 { 0 }; // the one before

    int16_t next(uint32_t nibble)
    {
        const int32_t value = static_cast<int32_t>(nibble ^ 8) - 8; // 4-bit two's complement
        int32_t prediction = ((s2 * c2 + s1 * c1) >> 8) + delta * value;
        prediction = std::clamp(prediction, -32768, 32767);
        s2 = s1;
        s1 = prediction;
        const int32_t product = adaptation[nibble] * delta;
        delta = product < 4096 ? 16 : std::min(product >> 8, max_delta);
        return static_cast<int16_t>(prediction);
    }
};

}

int32_t DecoderADPCM::samples_per_block(int32_t channels, int32_t bits, int32_t block_align)
{
    if (channels < 1 || channels > max_channels || bits <= 0
        || block_align < header_bytes_per_channel * channels)
        return 0;
    return ((block_align - header_bytes_per_channel * channels) * 8) / (channels * bits) + 2;
}

int32_t DecoderADPCM::frames_in_block(int32_t channels, int32_t samples_per_block, int32_t bytes)
{
    if (channels < 1 || channels > max_channels || bytes < header_bytes_per_channel * channels)
        return 0;
    const int64_t nibbles = int64_t(bytes - header_bytes_per_channel * channels) * 2;
    return static_cast<int32_t>(std::min<int64_t>(2 + nibbles / channels, samples_per_block));
}

void DecoderADPCM::decode_block(std::span<const uint8_t> block, int32_t channels, int32_t samples_per_block,
    int16_t* out)
{
    if (channels < 1 || channels > max_channels || samples_per_block < 2)
        return;
    ByteSpanReader in(block);
    ChannelState state[max_channels];
    for (int ch = 0; ch < channels; ++ch) {
        uint8_t index;
        if (!in.u8(index) || index > 6)
            return;
        state[ch].c1 = coefficients[index][0];
        state[ch].c2 = coefficients[index][1];
    }
    int16_t value;
    for (int ch = 0; ch < channels; ++ch) {
        if (!in.i16(value))
            return;
        state[ch].delta = value;
    }
    for (int ch = 0; ch < channels; ++ch) {
        if (!in.i16(value))
            return;
        state[ch].s1 = value;
    }
    for (int ch = 0; ch < channels; ++ch) {
        if (!in.i16(value))
            return;
        state[ch].s2 = value;
    }
    // The header's samples come out oldest first.
    for (int ch = 0; ch < channels; ++ch)
        out[ch] = static_cast<int16_t>(state[ch].s2);
    for (int ch = 0; ch < channels; ++ch)
        out[channels + ch] = static_cast<int16_t>(state[ch].s1);

    // Then each byte holds two nibbles, high first: for mono two successive
    // samples, for stereo one left and one right sample.
    std::span<const uint8_t> nibbles
        = block.subspan(std::min(block.size(), size_t(header_bytes_per_channel) * channels));
    const size_t wanted = size_t(samples_per_block - 2) * channels;
    const size_t pairs = std::min(nibbles.size(), wanted / 2);
    int16_t* sample = out + 2 * channels;
    if (channels == 1) {
        ChannelState& mono = state[0];
        for (size_t i = 0; i < pairs; ++i) {
            *sample++ = mono.next(nibbles[i] >> 4);
            *sample++ = mono.next(nibbles[i] & 0x0F);
        }
    } else {
        for (size_t i = 0; i < pairs; ++i) {
            *sample++ = state[0].next(nibbles[i] >> 4);
            *sample++ = state[1].next(nibbles[i] & 0x0F);
        }
    }
    // An odd count of mono samples ends on a high nibble.
    if (pairs < nibbles.size() && 2 * pairs < wanted)
        *sample = state[0].next(nibbles[pairs] >> 4);
}

Chunk DecoderADPCM::convert(const Chunk& input)
{
    const int32_t channels = input.channels;
    const int32_t align = input.block_align;
    const int32_t per_block = samples_per_block(channels, input.bits, align);
    if (per_block == 0 || align <= 0)
        return Chunk();
    // Whole blocks, and a last one cut short when its header is there.
    const uint32_t whole = input.length() / static_cast<uint32_t>(align);
    const int32_t rest = static_cast<int32_t>(input.length() % static_cast<uint32_t>(align));
    const int32_t rest_frames = frames_in_block(channels, per_block, rest);
    const uint32_t blocks = whole + (rest_frames > 0 ? 1 : 0);
    if (blocks == 0)
        return Chunk();
    int32_t last_frames = rest_frames > 0 ? rest_frames : per_block;
    if (input.last_block_frames > 0)
        last_frames = std::min(last_frames, input.last_block_frames);
    const uint64_t frames = uint64_t(blocks - 1) * uint64_t(per_block) + uint64_t(last_frames);
    const uint64_t out_bytes = frames * uint64_t(channels) * 2;
    if (out_bytes > UINT32_MAX)
        return Chunk();

    Chunk output = Chunk::sized(static_cast<uint32_t>(out_bytes));
    auto* samples = reinterpret_cast<int16_t*>(output.writable());
    std::memset(samples, 0, output.length());
    for (uint32_t i = 0; i + 1 < blocks; ++i) {
        std::span<const uint8_t> block(input.data() + size_t(i) * align, static_cast<size_t>(align));
        decode_block(block, channels, per_block, samples + size_t(i) * per_block * channels);
    }
    // The last block goes through a block-sized buffer when only part of
    // it is delivered.
    const size_t last_at = size_t(blocks - 1) * align;
    std::span<const uint8_t> last(input.data() + last_at, std::min<size_t>(align, input.length() - last_at));
    int16_t* last_out = samples + size_t(blocks - 1) * per_block * channels;
    if (last_frames == per_block) {
        decode_block(last, channels, per_block, last_out);
    } else {
        std::vector<int16_t> whole_block(size_t(per_block) * channels, 0);
        decode_block(last, channels, per_block, whole_block.data());
        std::copy_n(whole_block.begin(), size_t(last_frames) * channels, last_out);
    }
    output.set_format(channels, 16, input.rate);
    return output;
}

}
