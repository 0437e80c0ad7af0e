/*
 * Collects pushed PCM into one LAME frame at a time and pushes each encoded result on, all under
 * the node's lock. on_data makes the encoder from the first acceptable chunk's channels and rate;
 * a change of either finishes and closes it first. Frames flow from m_frame through split_samples
 * and LAME into m_output, then push_bytes. flush drains the pending bytes and LAME's tail.
 */
#include "audio/EncoderMP3.h"

#include <lame/lame.h>

#include <cstring>

namespace tonaro {

EncoderMP3::EncoderMP3(int32_t bitrate)
    : m_bitrate(bitrate)
{
}

EncoderMP3::~EncoderMP3()
{
    pelmo::ScopedLock guard(lock());
    release_encoder();
}

Chunk EncoderMP3::read(int32_t) { return Chunk(); }

// m_bitrate is in bits per second and LAME takes kilobits, so 64000 gives 64. Any failed setting
// closes the new encoder and leaves m_encoder null.
bool EncoderMP3::create_encoder(int rate, int channels)
{
    lame_global_flags* encoder = lame_init();
    if (!encoder)
        return false;
    // Constant bitrate, every other setting LAME's default. LAME's own
    // Xing/Info frame is switched off so the file holds audio frames only.
    bool ok = lame_set_in_samplerate(encoder, rate) == 0 && lame_set_num_channels(encoder, channels) == 0
        && lame_set_brate(encoder, m_bitrate / 1000) == 0 && lame_set_bWriteVbrTag(encoder, 0) == 0
        && lame_init_params(encoder) >= 0;
    if (!ok) {
        lame_close(encoder);
        return false;
    }
    m_encoder = encoder;
    return true;
}

void EncoderMP3::release_encoder()
{
    if (m_encoder)
        lame_close(m_encoder);
    m_encoder = nullptr;
}

void EncoderMP3::split_samples(const uint8_t* bytes, int samples, int channels, int bits, int16_t* left,
    int16_t* right)
{
    const int values = samples * channels;
    for (int i = 0; i < values; ++i) {
        int16_t value;
        // 16-bit values are little-endian byte pairs; 8-bit 200 becomes (200 - 128) * 256 = 18432.
        // Stereo values alternate, so value i goes to index i / 2.
        if (bits == 16)
            value = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
        else
            value = static_cast<int16_t>((bytes[i] - 128) * 256);
        if (channels == 1)
            left[i] = value;
        else if (i % 2 == 0)
            left[i / 2] = value;
        else
            right[i / 2] = value;
    }
    if (channels == 1)
        std::memset(right, 0, sizeof(int16_t) * samples);
}

Flow EncoderMP3::push_bytes(int count)
{
    // A negative count from LAME still pushes an empty chunk.
    Chunk out = Chunk::copy_of(m_output, count > 0 ? count : 0);
    out.set_coded_bytes(out.length());
    return push(*this, out);
}

Flow EncoderMP3::encode_frame_buffer(int samples)
{
    split_samples(m_frame, samples, m_channels, m_pending_bits, m_left, m_right);
    int count = lame_encode_buffer(m_encoder, m_left, m_right, samples, m_output, output_buffer_size);
    m_samples_encoded += samples;
    return push_bytes(count);
}

void EncoderMP3::encode_pending()
{
    // Stereo 16-bit is 4 bytes per sample: 10 pending bytes encode 2 samples, and the odd 2 are
    // dropped.
    const int bytes_per_sample = m_pending_bits * m_channels / 8;
    if (m_pending > 0 && bytes_per_sample > 0) {
        int samples = m_pending / bytes_per_sample;
        if (samples > 0)
            encode_frame_buffer(samples);
    }
    m_pending = 0;
}

void EncoderMP3::finish_stream()
{
    encode_pending();
    // The Flow answers of these last pushes are not returned.
    push_bytes(lame_encode_flush(m_encoder, m_output, output_buffer_size));
}

void EncoderMP3::flush()
{
    pelmo::ScopedLock guard(lock());
    if (m_encoder)
        finish_stream();
}

Flow EncoderMP3::on_data(const Chunk& chunk)
{
    pelmo::ScopedLock guard(lock());
    const int length = static_cast<int>(chunk.length());
    const int channels = chunk.channels;
    const int bits = chunk.bits;
    const int rate = chunk.rate;
    // Input the encoder cannot take is passed over, as before; only the
    // writer's refusal stops the chain.
    if (length <= 0 || rate == 0 || bits == 0 || (channels != 1 && channels != 2))
        return Flow::Ok;

    // A new format ends the old stream: its pending bytes and LAME's tail
    // go out before the first frame of the new one.
    if (channels != m_channels || rate != m_rate) {
        if (m_encoder) {
            finish_stream();
            release_encoder();
        }
        m_channels = channels;
        m_rate = rate;
    }
    if (!m_encoder) {
        m_pending = 0;
        if (!create_encoder(rate, channels))
            return Flow::Ok;
    }

    const int samples_per_frame = lame_get_framesize(m_encoder);
    const int bytes_per_sample = bits * channels / 8;
    if (samples_per_frame <= 0 || samples_per_frame > max_frame_samples || bytes_per_sample == 0)
        return Flow::Ok;
    const int need = samples_per_frame * bytes_per_sample;
    if (need > frame_buffer_size)
        return Flow::Ok;

    // Bytes of one width only ever share the frame buffer: a change of
    // width encodes what is pending as a short frame first.
    if (m_pending > 0 && bits != m_pending_bits)
        encode_pending();
    m_pending_bits = bits;

    const uint8_t* data = chunk.data();
    int used = 0;
    // With need 4608, m_pending 4000 and length 5000, 608 bytes finish one frame and 4392 stay
    // pending; a chunk that only just completes a frame encodes nothing yet.
    if (need - m_pending < length) {
        do {
            const int take = need - m_pending;
            std::memcpy(m_frame + m_pending, data + used, take);
            used += take;
            m_pending = 0;
            // On refusal, the chunk's unconsumed bytes are not buffered.
            if (encode_frame_buffer(samples_per_frame) != Flow::Ok)
                return Flow::Error;
        } while (used + need < length);
    }
    std::memcpy(m_frame + m_pending, data + used, length - used);
    m_pending += length - used;
    return Flow::Ok;
}

}
