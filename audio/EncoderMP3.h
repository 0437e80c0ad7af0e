#pragma once
// Turns pushed PCM (8- or 16-bit, mono or stereo) into MPEG Layer III frames
// with LAME at a constant bitrate and pushes the encoded bytes on. The
// encoder works frame by frame and keeps at most one frame of input; a chunk
// that completes a frame stays pending until more data (or the flush) comes,
// so the output runs one frame behind the input.
//
// Output chunks carry MP3 bytes, all of them coded bytes (coded_bytes() is
// the length) and no PCM format. Push only: read() gives an empty chunk.

#include "audio/DataNode.h"

#include <cstdint>

struct lame_global_struct;

namespace tonaro {

class EncoderMP3 : public DataSink, public DataSource {
public:
    // bitrate in bits per second (the conversion job passes 32000 or 64000).
    explicit EncoderMP3(int32_t bitrate);
    ~EncoderMP3() override;
    EncoderMP3(const EncoderMP3&) = delete;
    EncoderMP3& operator=(const EncoderMP3&) = delete;

    Flow on_data(const Chunk& chunk) override;
    Chunk read(int32_t n) override;

    // Called once all data has been pushed: encodes the bytes still pending
    // (the last frame, whole or partial), then drains LAME and pushes its
    // tail. The encoder itself stays until destruction.
    void flush();

    // Samples per channel handed to LAME so far (all encoders together).
    int64_t samples_encoded() const { return m_samples_encoded; }

    // One encoder frame of interleaved PCM split into two 16-bit channels:
    // 16-bit samples as they are, any other width read as 8-bit unsigned,
    // x -> (x - 128) * 256. Mono fills left and zeroes right.
    static void split_samples(const uint8_t* bytes, int samples, int channels, int bits, int16_t* left,
        int16_t* right);

    static constexpr int frame_buffer_size = 4608; // 1152 stereo 16-bit samples
    static constexpr int max_frame_samples = 1152;
    // LAME asks for 1.25 * samples + 7200 bytes for one encode or flush.
    static constexpr int output_buffer_size = 7200 + max_frame_samples * 5 / 4;

private:
    bool create_encoder(int rate, int channels);
    void release_encoder();
    // Encodes `samples` samples of the frame buffer and pushes the result.
    Flow encode_frame_buffer(int samples);
    // Encodes the pending bytes (a whole or short frame).
    void encode_pending();
    // Encodes what is pending, drains LAME and pushes its tail.
    void finish_stream();
    Flow push_bytes(int count);

    int32_t m_bitrate;
    lame_global_struct* m_encoder { nullptr };
    int m_channels { 0 };
    int m_rate { 0 };
    int m_pending_bits { 0 }; // bits per sample of the pending bytes
    int m_pending { 0 };
    int64_t m_samples_encoded { 0 };
    uint8_t m_frame[frame_buffer_size];
    int16_t m_left[max_frame_samples];
    int16_t m_right[max_frame_samples];
    uint8_t m_output[output_buffer_size];
};

}
