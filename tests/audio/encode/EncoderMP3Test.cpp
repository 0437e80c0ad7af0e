// EncoderMP3: frame buffering, sample conversion, format changes, the flush
// of the last frame, and output checked by walking frame headers and by
// decoding with mpg123.

#include "audio/EncoderMP3.h"
#include "EncodeTestSupport.h"
#include "pelmo/system/Paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace tonaro {
namespace {

using test::CaptureSink;

// An MPEG-1 Layer III frame holds 1152 samples; at two bytes each in mono that is 2304 bytes.
constexpr int frame_bytes_mono16 = 1152 * 2; // need for 16-bit mono at 44100 Hz

Chunk silence_bytes(int bytes, int channels, int rate)
{
    // Zero bytes are silence in signed 16-bit PCM.
    return test::pcm_bytes(std::vector<uint8_t>(bytes, 0), channels, 16, rate);
}

// A 440 Hz sine, with the same truncated value repeated for each channel so the samples are
// interleaved.
Chunk tone(int samples, int rate, double amplitude, int channels = 1)
{
    std::vector<int16_t> values;
    for (int i = 0; i < samples; ++i)
        for (int c = 0; c < channels; ++c)
            values.push_back(static_cast<int16_t>(amplitude * std::sin(2 * M_PI * 440.0 * i / rate)));
    return test::pcm16(values, channels, rate);
}

struct Chain {
    explicit Chain(int bitrate)
        : encoder(bitrate)
    {
        // connect runs in the constructor body, so both members are already built when the sink is
        // attached.
        connect(encoder, &sink);
    }
    EncoderMP3 encoder;
    CaptureSink sink;
};

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The loudest absolute sample mpg123 decodes from the file (raw 16-bit mono).
int decoded_peak(const std::string& mp3, size_t* samples = nullptr)
{
    std::string raw = mp3 + ".raw";
    int status = 0;
    // -m mixes the output to mono and -s writes raw samples to standard output, which is
    // redirected into the .raw file. The status is not checked; a failed decode leaves an empty or
    // missing file, which reads as a peak of 0.
    test::run_command("mpg123 -q --no-gapless -m -s '" + mp3 + "' > '" + raw + "' 2>/dev/null", &status);
    std::vector<int16_t> pcm = test::samples_of(test::read_file_bytes(raw));
    if (samples)
        *samples = pcm.size();
    int peak = 0;
    for (int16_t s : pcm)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

TEST(EncoderMP3, OutputRunsOneFrameBehindWholeFrameChunks)
{
    Chain chain(64000);
    for (int i = 1; i <= 4; ++i) {
        chain.encoder.on_data(silence_bytes(frame_bytes_mono16, 1, 44100));
        // Each chunk that fills the frame stays pending; the next encodes it.
        EXPECT_EQ(chain.sink.chunks.size(), static_cast<size_t>(i - 1));
        // Chunk i encodes the frame left pending by chunk i-1, so after i chunks there are (i-1) *
        // 1152 samples.
        EXPECT_EQ(chain.encoder.samples_encoded(), (i - 1) * 1152);
    }
    chain.encoder.flush();
    EXPECT_EQ(chain.encoder.samples_encoded(), 4 * 1152);
}

TEST(EncoderMP3, ShortChunksCollectIntoOneFrame)
{
    Chain chain(64000);
    // 1000 bytes are 500 mono samples.
    chain.encoder.on_data(silence_bytes(1000, 1, 44100));
    chain.encoder.on_data(silence_bytes(1000, 1, 44100));
    EXPECT_TRUE(chain.sink.chunks.empty());
    EXPECT_EQ(chain.encoder.samples_encoded(), 0);
    // Three chunks give 3000 bytes, more than 2304, so one frame is encoded now. Here the whole
    // frame goes out because bytes beyond it are already pending.
    chain.encoder.on_data(silence_bytes(1000, 1, 44100));
    EXPECT_EQ(chain.sink.chunks.size(), 1u);
    EXPECT_EQ(chain.encoder.samples_encoded(), 1152);
    // 696 bytes (348 samples) stay pending until the flush encodes them.
    chain.encoder.flush();
    // 1152 samples plus the 348 pending ones make 1500.
    EXPECT_EQ(chain.encoder.samples_encoded(), 1500);
}

TEST(EncoderMP3, LongChunkEncodesEveryWholeFrameButTheLast)
{
    Chain chain(64000);
    // The extra 10 bytes become the pending part, so all three whole frames are encoded.
    chain.encoder.on_data(silence_bytes(3 * frame_bytes_mono16 + 10, 1, 44100));
    EXPECT_EQ(chain.encoder.samples_encoded(), 3 * 1152);
    Chain exact(64000);
    exact.encoder.on_data(silence_bytes(3 * frame_bytes_mono16, 1, 44100));
    // With an exact multiple, the last whole frame stays pending, leaving 2 * 1152 samples.
    EXPECT_EQ(exact.encoder.samples_encoded(), 2 * 1152);
}

TEST(EncoderMP3, IgnoresChunksItCannotEncode)
{
    struct Case {
        const char* name;
        int channels, bits, rate, bytes, bitrate;
    } cases[] = {
        { "three channels", 3, 16, 44100, 20000, 64000 },
        { "no rate", 1, 16, 0, 20000, 64000 },
        { "no bits", 1, 0, 44100, 20000, 64000 },
        { "empty", 1, 16, 44100, 0, 64000 },
        // 1152 samples of 8 bytes: twice the frame buffer.
        { "32-bit stereo frame exceeds the buffer", 2, 32, 44100, 20000, 320000 },
    };
    // Each case builds its own chain, so nothing from an earlier case carries over.
    for (const Case& c : cases) {
        Chain chain(c.bitrate);
        chain.encoder.on_data(test::pcm_bytes(std::vector<uint8_t>(c.bytes, 0), c.channels, c.bits, c.rate));
        EXPECT_TRUE(chain.sink.chunks.empty()) << c.name;
        EXPECT_EQ(chain.encoder.samples_encoded(), 0) << c.name;
    }
}

TEST(EncoderMP3, EightBitSamplesBecomeSixteenBit)
{
    // Unsigned 8-bit samples map as (v - 128) * 256: 128 gives 0, 255 gives 32512, 0 gives -32768,
    // and 129 gives 256.
    const uint8_t mono[] = { 128, 255, 0, 129 };
    // right starts at 1, so the zero checks prove that mono input overwrote it.
    int16_t left[4], right[4] = { 1, 1, 1, 1 };
    EncoderMP3::split_samples(mono, 4, 1, 8, left, right);
    EXPECT_EQ(left[0], 0);
    EXPECT_EQ(left[1], 32512);
    EXPECT_EQ(left[2], -32768);
    EXPECT_EQ(left[3], 256);
    for (int16_t r : right)
        EXPECT_EQ(r, 0);

    const uint8_t stereo[] = { 0, 255, 128, 1 };
    // Interleaved bytes alternate left and right: 1 becomes (1 - 128) * 256 = -32512 on the right.
    EncoderMP3::split_samples(stereo, 2, 2, 8, left, right);
    EXPECT_EQ(left[0], -32768);
    EXPECT_EQ(right[0], 32512);
    EXPECT_EQ(left[1], 0);
    EXPECT_EQ(right[1], -32512);
}

TEST(EncoderMP3, SixteenBitStereoSplitsEvenAndOddSamples)
{
    std::vector<int16_t> values = { 1, -1, 300, -300, 32767, -32768 };
    Chunk chunk = test::pcm16(values, 2, 44100);
    int16_t left[3], right[3];
    EncoderMP3::split_samples(chunk.data(), 3, 2, 16, left, right);
    EXPECT_EQ(left[0], 1);
    EXPECT_EQ(right[0], -1);
    EXPECT_EQ(left[1], 300);
    EXPECT_EQ(right[1], -300);
    EXPECT_EQ(left[2], 32767);
    EXPECT_EQ(right[2], -32768);
}

TEST(EncoderMP3, OutputChunksAreCodedBytesWithoutAPcmFormat)
{
    Chain chain(64000);
    chain.encoder.on_data(tone(44100, 44100, 8000));
    chain.encoder.flush();
    size_t total = 0;
    for (const Chunk& c : chain.sink.chunks) {
        // These checks expect coded output with no PCM format set: the coded size equals the
        // length, and both channels and frames are 0.
        EXPECT_EQ(c.coded_bytes(), c.length());
        EXPECT_EQ(c.channels, 0);
        EXPECT_EQ(c.frames(), 0);
        total += c.length();
    }
    EXPECT_GT(total, 0u);
    EXPECT_EQ(chain.encoder.read(100).length(), 0u);
}

TEST(EncoderMP3, FlushEncodesTheLastWholeFrame)
{
    // Nine silent frames, then one loud frame that stays pending until the
    // flush: it must reach the file.
    Chain chain(64000);
    for (int i = 0; i < 9; ++i)
        chain.encoder.on_data(silence_bytes(frame_bytes_mono16, 1, 44100));
    // Amplitude 20000 is the only loud audio, so a decoded peak above 10000 can only come from
    // this last frame.
    chain.encoder.on_data(tone(1152, 44100, 20000));
    chain.encoder.flush();
    std::string folder = test::scratch_folder("flush_last_frame");
    write_bytes(folder + "/out.mp3", chain.sink.bytes);
    EXPECT_GT(decoded_peak(folder + "/out.mp3"), 10000);
}

TEST(EncoderMP3, FormatChangeFlushesTheFirstStreamBeforeTheSecond)
{
    Chain chain(64000);
    for (int i = 0; i < 3; ++i)
        chain.encoder.on_data(tone(1152, 44100, 8000));
    // 1728 samples at 22050 Hz fill three MPEG-2 frames of 576 samples each.
    chain.encoder.on_data(tone(576 * 3, 22050, 8000));
    chain.encoder.flush();

    bool ok = false;
    std::vector<test::MpegFrame> frames = test::walk_mpeg_frames(chain.sink.bytes, &ok);
    ASSERT_TRUE(ok);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames[0].rate, 44100);
    size_t first_stream = 0;
    // Counts the leading 44100 Hz frames, which belong to the first stream.
    while (first_stream < frames.size() && frames[first_stream].rate == 44100)
        ++first_stream;
    ASSERT_LT(first_stream, frames.size());
    for (size_t i = first_stream; i < frames.size(); ++i)
        EXPECT_EQ(frames[i].rate, 22050) << "frame " << i;
    // All three 44100 Hz frames, after LAME's 576-sample delay, came out
    // before the first 22050 Hz frame.
    EXPECT_GE(first_stream * 1152, 576u + 3 * 1152);
    // 3456 samples at 44100 Hz plus 1728 at 22050 Hz make 5184.
    EXPECT_EQ(chain.encoder.samples_encoded(), 3 * 1152 + 3 * 576);
}

TEST(EncoderMP3, WritesConstantBitrateLayerThreeFramesWithoutTags)
{
    struct Case {
        int rate, channels, bitrate;
    } cases[] = { { 44100, 1, 64000 }, { 44100, 1, 32000 }, { 22050, 1, 32000 }, { 8000, 1, 64000 },
        { 48000, 2, 64000 } };
    for (const Case& c : cases) {
        Chain chain(c.bitrate);
        // Two seconds of tone, fed in 3000-byte slices; 3000 is not a multiple of the 2304-byte
        // mono frame, so slice edges fall inside frames.
        Chunk pcm = tone(c.rate * 2, c.rate, 12000, c.channels);
        for (uint32_t at = 0; at < pcm.length(); at += 3000)
            chain.encoder.on_data(Chunk::slice(pcm, at, 3000));
        chain.encoder.flush();
        bool ok = false;
        std::vector<test::MpegFrame> frames = test::walk_mpeg_frames(chain.sink.bytes, &ok);
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " ch, " << c.bitrate);
        ASSERT_TRUE(ok);
        ASSERT_FALSE(frames.empty());
        for (const test::MpegFrame& f : frames) {
            EXPECT_EQ(f.bitrate, c.bitrate);
            EXPECT_EQ(f.channels, c.channels);
        }
        // No Xing/Info frame of LAME's own.
        std::string first(chain.sink.bytes.begin(), chain.sink.bytes.begin() + frames[0].length);
        EXPECT_EQ(first.find("Xing"), std::string::npos);
        EXPECT_EQ(first.find("Info"), std::string::npos);
        // Every sample reached LAME, and the frames hold them all.
        EXPECT_EQ(chain.encoder.samples_encoded(), c.rate * 2);
        int64_t held = 0;
        for (const test::MpegFrame& f : frames)
            held += f.samples;
        // The frames must hold at least two seconds of samples at the stream rate; at 22050 Hz
        // mono that is 44100 samples, or at least 77 frames of 576.
        EXPECT_GE(held, int64_t(c.rate) * 2 * frames[0].rate / c.rate);

        std::string folder = test::scratch_folder("cbr");
        write_bytes(folder + "/out.mp3", chain.sink.bytes);
        // nw=1 prints plain key=value lines, so each check below is a substring search.
        std::string probe
            = test::run_command("ffprobe -v error -show_entries stream=codec_name,channels,bit_rate "
                                "-show_entries format=format_name -of default=nw=1 '"
                + folder + "/out.mp3'");
        EXPECT_NE(probe.find("codec_name=mp3"), std::string::npos) << probe;
        EXPECT_NE(probe.find("channels=" + std::to_string(c.channels)), std::string::npos) << probe;
        EXPECT_NE(probe.find("bit_rate=" + std::to_string(c.bitrate)), std::string::npos) << probe;
        // The whole tone decodes back: nothing of the tail was lost.
        size_t decoded = 0;
        EXPECT_GT(decoded_peak(folder + "/out.mp3", &decoded), 6000);
        // mpg123 mixes to mono, so the count is per channel; it must cover the full two seconds at
        // the stream rate.
        EXPECT_GE(decoded, size_t(frames[0].rate) * 2);
    }
}

}
}
