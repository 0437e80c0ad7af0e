#include "audio/DecoderMP3.h"

#include "audio/readers/FileReaderMP3.h"

#include <mad.h>

#include <cstdint>

#include <span>

namespace tonaro {

// libmad reads a few bytes past a frame's end; the reader pads for it.
static_assert(MAD_BUFFER_GUARD <= FileReaderMP3::frame_guard);

struct MadContext {
    MadContext()
    {
        mad_stream_init(&stream);
        mad_frame_init(&frame);
        mad_synth_init(&synth);
    }
    ~MadContext()
    {
        mad_synth_finish(&synth);
        mad_frame_finish(&frame);
        mad_stream_finish(&stream);
    }
    MadContext(const MadContext&) = delete;
    MadContext& operator=(const MadContext&) = delete;

    mad_stream stream;
    mad_frame frame;
    mad_synth synth;
};

namespace {

enum DecodeResult {
    Decoded = 0,
    NeedMoreBytes = 1,
    OutputTooShort = 2,
    Recoverable = -1,
    Fatal = -2,
};

bool is_supported_rate(int32_t rate)
{
    switch (rate) {
    case 8000:
    case 11025:
    case 16000:
    case 22050:
    case 24000:
    case 32000:
    case 44100:
    case 48000:
        return true;
    default:
        return false;
    }
}

// libmad's fixed-point samples (28 fraction bits) to 16 bits. The bits cut
// off one sample are added to the next of its channel, so the rounding
// error does not pile up as a tone. Only the rounding error carries: a
// clipped sample's excess is dropped, else it would pin the samples after
// a clipped stretch to full scale (and overflow on a long one). The
// channels are walked side by side, each with its own error: two chains
// that the processor runs in parallel.
template <int channels> void to_16_bits(const mad_pcm& pcm, uint8_t* out)
{
    constexpr mad_fixed_t low = -(mad_fixed_t(1) << 28);
    constexpr mad_fixed_t high = (mad_fixed_t(1) << 28) - 1;
    mad_fixed_t error[channels] = {};
    for (unsigned i = 0; i < pcm.length; ++i) {
        for (int ch = 0; ch < channels; ++ch) {
            // Damaged frames synthesise samples near the type's limits.
            const int64_t x = int64_t(pcm.samples[ch][i]) + error[ch];
            const mad_fixed_t y = mad_fixed_t(x < low ? low : x > high ? high : x);
            const mad_fixed_t q = y & ~mad_fixed_t(0x1FFF);
            error[ch] = y - q;
            const int16_t sample = int16_t(q >> 13);
            out[0] = uint8_t(sample & 0xFF);
            out[1] = uint8_t((uint16_t(sample) >> 8) & 0xFF);
            out += 2;
        }
    }
}

DecodeResult decode_frame(MadContext& context, const uint8_t* bytes, uint32_t length, Chunk& out)
{
    mad_stream_buffer(&context.stream, bytes, length);
    if (mad_frame_decode(&context.frame, &context.stream) != 0) {
        if (context.stream.error == MAD_ERROR_BUFLEN)
            return NeedMoreBytes;
        return MAD_RECOVERABLE(context.stream.error) ? Recoverable : Fatal;
    }
    context.frame.options &= ~MAD_OPTION_HALFSAMPLERATE;
    mad_synth_frame(&context.synth, &context.frame);
    const mad_pcm& pcm = context.synth.pcm;
    // The output holds exactly one frame of the header's shape; anything
    // else would leave bytes of it unwritten.
    if (out.length() != uint32_t(pcm.channels) * pcm.length * 2)
        return OutputTooShort;
    if (pcm.channels == 2)
        to_16_bits<2>(pcm, out.writable());
    else
        to_16_bits<1>(pcm, out.writable());
    return Decoded;
}

}

DecoderMP3::DecoderMP3()
    : m_context(std::make_unique<MadContext>())
{
}

DecoderMP3::~DecoderMP3() = default;

void DecoderMP3::reset()
{
    pelmo::ScopedLock guard(lock());
    m_context.reset();
    m_context = std::make_unique<MadContext>();
}

Chunk DecoderMP3::convert(const Chunk& input)
{
    std::optional<FrameHeader> header = parse_header(std::span<const uint8_t>(input.data(), input.length()));
    if (!header || !is_supported_rate(header->sample_rate))
        return Chunk();
    Chunk out = Chunk::sized(uint32_t(header->samples * header->channels * 2));
    out.set_format(header->channels, 16, header->sample_rate);
    if (decode_frame(*m_context, input.data(), input.length(), out) != Decoded)
        return Chunk();
    return out;
}

int32_t DecoderMP3::input_units(int32_t) { return 1; }

}
