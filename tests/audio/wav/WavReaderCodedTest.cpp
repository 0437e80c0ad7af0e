// Microsoft ADPCM and GSM 6.10 WAVs made by sox, decoded through our
// readers and decoders and compared with sox's own decoding.

#include "audio/DecoderADPCM.h"
#include "audio/DecoderGSM.h"
#include "audio/MediaControl.h"
#include "audio/readers/FileReaderADPCM.h"
#include "audio/readers/FileReaderGSM.h"
#include "tests/audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tonaro {
namespace {

std::string make_coded(const std::string& name, int rate, int channels, const std::string& encoding)
{
    // The source is always 0.6 s of 16-bit signed PCM made by sox, which sox then converts to
    // `encoding`. Failures are only recorded with EXPECT, so the caller still gets the coded path,
    // and its own asserts (for example an empty reference decode) stop the test later.
    const std::string pcm = test::work_path(name + "_source.wav");
    const std::string coded = test::work_path(name + ".wav");
    EXPECT_TRUE(test::sox_make_wav(pcm, rate, channels, 16, 0.6, "signed-integer"));
    EXPECT_TRUE(test::sox_convert(pcm, coded, { "-e", encoding }));
    return coded;
}

// One sox-made fixture per rate and channel count. The name doubles as the work file's base name.
struct AdpcmCase {
    const char* name;
    int rate;
    int channels;
};

const AdpcmCase adpcm_cases[] = {
    { "adpcm_mono_8000", 8000, 1 },
    { "adpcm_stereo_8000", 8000, 2 },
    { "adpcm_mono_22050", 22050, 1 },
    { "adpcm_stereo_44100", 44100, 2 },
};

// For each case it checks the reader's format, block count and unit rate against values derived
// from the rate and samples per block. It then checks the decoder's output against sox's decoding,
// cut to the fact count.
TEST(WavReaderAdpcm, DecodesBitExactlyLikeSox)
{
    for (const AdpcmCase& c : adpcm_cases) {
        SCOPED_TRACE(c.name);
        const std::string path = make_coded(c.name, c.rate, c.channels, "ms-adpcm");
        std::vector<int16_t> reference = test::sox_decode_s16(path);
        ASSERT_FALSE(reference.empty());

        FileReaderADPCM reader(test::u16(path));
        ASSERT_TRUE(reader.is_open());
        const WaveFormatADPCM& format = reader.adpcm_format();
        EXPECT_EQ(reader.channels(), c.channels);
        EXPECT_EQ(reader.rate(), c.rate);
        EXPECT_EQ(reader.bits(), 16);
        const int32_t per_block = format.samples_per_block;
        // The header's samples-per-block must agree with the value computed from channels, 4 bits
        // per sample and block_align. A mono 256-byte block gives 500.
        EXPECT_EQ(per_block, DecoderADPCM::samples_per_block(c.channels, 4, format.block_align));
        // The fact count ends inside the last block here: that block counts
        // and is read, and only its counted samples come out.
        const int32_t seconds_samples = static_cast<int32_t>(0.6 * c.rate);
        // The fact chunk's count is 0.6 × rate frames, for example 4800 at 8000 Hz.
        EXPECT_EQ(static_cast<int32_t>(format.fact_sample_count), seconds_samples);
        // Without a partial last block the `+ 1` on the next line would be wrong. For mono 8000 Hz
        // with 500 per block, 4800 % 500 = 300, so the last block is partial.
        ASSERT_NE(seconds_samples % per_block, 0) << "the fixture should end in a partial block";
        // Units are blocks: the whole ones plus the partial one, so 4800 / 500 + 1 = 10 blocks.
        EXPECT_EQ(reader.size(), seconds_samples / per_block + 1);
        // Because one unit is a block, units per second is rate / per_block, for example 8000 /
        // 500 = 16.
        EXPECT_DOUBLE_EQ(reader.units_per_second(), double(c.rate) / per_block);

        DecoderADPCM decoder;
        connect(reader, &decoder);
        Chunk format_of;
        std::vector<int16_t> ours = test::as_s16(test::drain(decoder, 333, &format_of));
        EXPECT_EQ(format_of.channels, c.channels);
        EXPECT_EQ(format_of.bits, 16);
        EXPECT_EQ(format_of.rate, c.rate);
        // sox decodes the whole last block, the encoder's padding behind
        // the counted samples included; up to the count, bit for bit.
        const size_t expected_samples = size_t(seconds_samples) * c.channels;
        ASSERT_EQ(ours.size(), expected_samples);
        // sox's output covers every block in full: size × per_block frames × channels. It is
        // therefore longer than the counted samples and is trimmed to the count before the
        // comparison.
        ASSERT_EQ(reference.size(), size_t(reader.size()) * per_block * c.channels);
        reference.resize(expected_samples);
        EXPECT_EQ(ours, reference);
        // Draining the decoder must have taken the reader to its end.
        EXPECT_TRUE(reader.is_end());
    }
}

// A last block that ends in the file where the stream does (its writer
// stored only the bytes the counted samples need): it decodes from the
// bytes it has, exactly as long as sox's decoding, and bit for bit.
TEST(WavReaderAdpcm, ALastBlockCutShortInTheFileDecodesLikeSox)
{
    // Runs once for mono and once for stereo, because the header size and the number of frames per
    // byte both depend on the channel count.
    for (const int channels : { 1, 2 }) {
        SCOPED_TRACE(channels);
        const std::string name = "adpcm_cut_" + std::to_string(channels);
        const std::string full = make_coded(name, 8000, channels, "ms-adpcm");
        FileReaderADPCM whole(test::u16(full));
        ASSERT_TRUE(whole.is_open());
        const WaveFormatADPCM& format = whole.adpcm_format();
        const int32_t per_block = format.samples_per_block;
        const uint32_t align = format.block_align;
        // Keep 3 whole blocks and, of the fourth, the header and 40 bytes:
        // 2 + 80 frames mono, 2 + 40 stereo.
        const uint32_t tail_bytes = 7 * channels + 40;
        const int32_t tail_frames = channels == 1 ? 82 : 42;
        // Three full blocks plus the short tail. The counted frames become the new fact value, so
        // the count ends exactly where the bytes do.
        const uint32_t data_bytes = 3 * align + tail_bytes;
        const int32_t counted = 3 * per_block + tail_frames;
        std::vector<uint8_t> bytes = test::read_bytes(full);
        // The sox file must be longer than the cut, or the resize below would not shorten it.
        ASSERT_GT(bytes.size(), format.data_start + data_bytes);
        bytes.resize(format.data_start + data_bytes);
        auto put32_at = [&](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = uint8_t(v >> (8 * i));
        };
        // The RIFF size field at offset 4 is the file length minus the 8 bytes of "RIFF" and the
        // size field itself.
        put32_at(4, uint32_t(bytes.size() - 8));
        // The data chunk's size field sits in the 4 bytes just before its payload, at data_start.
        put32_at(format.data_start - 4, data_bytes);
        const std::string fact = "fact";
        // fact's sample count is its first payload field, 8 bytes past the tag (4 for the tag, 4
        // for the size).
        const auto fact_at
            = std::search(bytes.begin(), bytes.end(), fact.begin(), fact.end()) - bytes.begin();
        put32_at(size_t(fact_at) + 8, uint32_t(counted));
        const std::string path = test::work_path(name + "_short.wav");
        ASSERT_TRUE(test::write_bytes(path, bytes));

        FileReaderADPCM reader(test::u16(path));
        ASSERT_TRUE(reader.is_open());
        // Three whole blocks and the short fourth.
        EXPECT_EQ(reader.size(), 4);
        DecoderADPCM decoder;
        connect(reader, &decoder);
        const std::vector<int16_t> ours = test::as_s16(test::drain(decoder, 1000));
        const std::vector<int16_t> reference = test::sox_decode_s16(path);
        // For mono at 500 per block: 3 × 500 + 82 = 1582 samples.
        EXPECT_EQ(ours.size(), size_t(counted) * channels);
        EXPECT_EQ(ours, reference);
    }
}

// The first block is read raw from the reader and then fed to a decoder on its own, without the
// reader connected.
TEST(WavReaderAdpcm, AMono256ByteBlockIs500Samples)
{
    const std::string path = make_coded("adpcm_block256", 8000, 1, "ms-adpcm");
    FileReaderADPCM reader(test::u16(path));
    ASSERT_TRUE(reader.is_open());
    ASSERT_EQ(reader.format().block_align, 256);
    // One unit is one block: 256 bytes, tagged 4 bits, which the decoder takes as ADPCM nibbles.
    Chunk block = reader.read(1);
    ASSERT_EQ(block.length(), 256u);
    EXPECT_EQ(block.channels, 1);
    EXPECT_EQ(block.bits, 4);
    EXPECT_EQ(block.rate, 8000);
    EXPECT_EQ(block.block_align, 256);

    DecoderADPCM decoder;
    test::CollectingSink sink;
    connect(decoder, &sink);
    decoder.on_data(block);
    std::vector<int16_t> ours = test::as_s16(sink.bytes);
    ASSERT_EQ(ours.size(), 500u);
    std::vector<int16_t> reference = test::sox_decode_s16(path);
    reference.resize(500);
    EXPECT_EQ(ours, reference);
    // The block header stores the second sample first.
    const int16_t first = static_cast<int16_t>(block.data()[3] | block.data()[4] << 8);
    const int16_t second = static_cast<int16_t>(block.data()[5] | block.data()[6] << 8);
    EXPECT_EQ(ours[0], second);
    EXPECT_EQ(ours[1], first);
}

// Seeks are counted in blocks. The fixture is stereo, so reference offsets use 2 channels.
TEST(WavReaderAdpcm, SeeksByBlock)
{
    const std::string path = make_coded("adpcm_seek", 22050, 2, "ms-adpcm");
    const std::vector<int16_t> reference = test::sox_decode_s16(path);
    FileReaderADPCM reader(test::u16(path));
    ASSERT_TRUE(reader.is_open());
    ASSERT_GE(reader.size(), 4);
    const int32_t per_block = reader.adpcm_format().samples_per_block;
    const int32_t counted = int32_t(reader.adpcm_format().fact_sample_count);
    DecoderADPCM decoder;
    connect(reader, &decoder);

    // Every block starts where it always did; the last one, where the
    // count ends, gives only its counted samples.
    for (int64_t block : { int64_t(3), int64_t(1), int64_t(0), reader.size() - 1 }) {
        reader.seek(block);
        EXPECT_EQ(reader.position(), block);
        Chunk pcm = decoder.read(per_block);
        // A full block gives per_block frames. The last block gives only what the count leaves:
        // counted − block × per_block.
        ASSERT_EQ(pcm.frames(), std::min<int64_t>(per_block, counted - block * per_block))
            << "block " << block;
        std::vector<int16_t> got = test::as_s16(std::vector<uint8_t>(pcm.data(), pcm.data() + pcm.length()));
        // The start of the block in sox's interleaved samples: block × per_block frames × 2
        // channels.
        const auto from = reference.begin() + size_t(block) * per_block * 2;
        EXPECT_TRUE(std::equal(got.begin(), got.end(), from)) << "block " << block;
    }
    // A seek past the end leaves the reader at its end with nothing to read. A negative seek lands
    // on block 0.
    reader.seek(reader.size() + 3);
    EXPECT_TRUE(reader.is_end());
    EXPECT_TRUE(reader.read(1).empty());
    reader.seek(-2);
    EXPECT_EQ(reader.position(), 0);
}

// A pump of 7 blocks reaches the sink as 5 blocks and then 2, of 256 bytes each.
TEST(WavReaderAdpcm, PumpsBatchesOfFiveBlocks)
{
    const std::string path = make_coded("adpcm_pump", 8000, 1, "ms-adpcm");
    FileReaderADPCM reader(test::u16(path));
    ASSERT_TRUE(reader.is_open());
    test::CollectingSink sink;
    connect(reader, &sink);
    EXPECT_TRUE(reader.pump(7));
    EXPECT_EQ(reader.position(), 7);
    ASSERT_EQ(sink.chunks.size(), 2u);
    EXPECT_EQ(sink.chunks[0].length(), 5u * 256);
    EXPECT_EQ(sink.chunks[1].length(), 2u * 256);
    // From block 7, asking for size() more blocks asks for more than remain, so pump reports false
    // and the reader ends.
    EXPECT_FALSE(reader.pump(reader.size())) << "ran dry before that many blocks";
    EXPECT_TRUE(reader.is_end());
}

// The first block's predictor index is out of range and the second's is 0. Both are packed into
// one chunk so the decoder splits them itself.
TEST(DecoderAdpcm, APredictorIndexAbove6GivesASilentBlock)
{
    // Mono, block of 16 bytes: index 7, delta 16, samples 1000 and 2000.
    Chunk bad = Chunk::sized(16);
    uint8_t* b = bad.writable();
    const uint8_t header[7] = { 7, 16, 0, 0xE8, 0x03, 0xD0, 0x07 };
    std::copy(std::begin(header), std::end(header), b);
    // Each payload nibble is 7.
    std::fill(b + 7, b + 16, 0x77);
    Chunk good = Chunk::copy_of(b, 16);
    // The same block with predictor index 0.
    good.writable()[0] = 0;
    Chunk both = Chunk::sized(32);
    std::copy(bad.data(), bad.data() + 16, both.writable());
    std::copy(good.data(), good.data() + 16, both.writable() + 16);
    // Mono, 4-bit, 8000 Hz with block_align 16 lets the decoder cut the 32 bytes into two blocks.
    both.set_format(1, 4, 8000);
    both.block_align = 16;

    DecoderADPCM decoder;
    test::CollectingSink sink;
    connect(decoder, &sink);
    decoder.on_data(both);
    std::vector<int16_t> out = test::as_s16(sink.bytes);
    const int32_t per_block = DecoderADPCM::samples_per_block(1, 4, 16);
    // A 16-byte mono block holds 2 header samples plus 2 nibbles in each of its 9 payload bytes:
    // 20 samples.
    ASSERT_EQ(per_block, 20);
    ASSERT_EQ(out.size(), 40u);
    // The bad block decodes to silence, but the good block after it still decodes normally.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(out[i], 0) << i;
    EXPECT_EQ(out[20], 2000);
    EXPECT_EQ(out[21], 1000);
    // Predictor (256, 0): 1000 + 16 × 7 = 1112 for the first nibble.
    EXPECT_EQ(out[22], 1112);
}

TEST(WavReaderGsm, DecodesLikeSox)
{
    const std::string path = make_coded("gsm_8000", 8000, 1, "gsm-full-rate");
    const std::vector<int16_t> reference = test::sox_decode_s16(path);
    FileReaderGSM reader(test::u16(path));
    ASSERT_TRUE(reader.is_open());
    // GSM's fmt chunk is longer than the 16 core bytes.
    EXPECT_EQ(reader.format().fmt_size, 20u);
    EXPECT_EQ(reader.channels(), 1);
    EXPECT_EQ(reader.rate(), 8000);
    EXPECT_EQ(reader.bits(), 16);
    // 0.6 s at 8000 Hz is 4800 samples, at 320 samples per 65-byte block: 15 blocks. That gives
    // 8000 / 320 = 25 blocks per second, and 0.5 s, which is 12.5 blocks, comes out as 12.
    EXPECT_EQ(reader.size(), 4800 / 320);
    EXPECT_DOUBLE_EQ(reader.units_per_second(), 25.0);
    EXPECT_EQ(seconds_to_units(reader, 0.5), 12);

    DecoderGSM decoder;
    connect(reader, &decoder);
    Chunk format;
    std::vector<int16_t> ours = test::as_s16(test::drain(decoder, 100, &format));
    EXPECT_EQ(format.channels, 1);
    EXPECT_EQ(format.bits, 16);
    EXPECT_EQ(format.rate, 8000);
    // 4800 is a multiple of 320, so every block is whole and the output is size × 320 samples.
    ASSERT_EQ(ours.size(), size_t(reader.size()) * 320);
    ASSERT_GE(reference.size(), ours.size());
    // libgsm decodes exactly as sox's own GSM 06.10 code does.
    EXPECT_TRUE(std::equal(ours.begin(), ours.end(), reference.begin()));
}

TEST(WavReaderGsm, TheLastPartialBlockGivesItsCountedSamples)
{
    // 0.61 s: 4880 samples, 15 blocks and 80 samples into the 16th.
    const std::string pcm = test::work_path("gsm_tail_source.wav");
    const std::string path = test::work_path("gsm_tail.wav");
    ASSERT_TRUE(test::sox_make_wav(pcm, 8000, 1, 16, 0.61, "signed-integer"));
    ASSERT_TRUE(test::sox_convert(pcm, path, { "-e", "gsm-full-rate" }));
    FileReaderGSM reader(test::u16(path));
    ASSERT_TRUE(reader.is_open());
    ASSERT_EQ(reader.gsm_format().fact_sample_count, 4880u);
    // 15 whole blocks plus the partial 16th.
    EXPECT_EQ(reader.size(), 16);
    DecoderGSM decoder;
    connect(reader, &decoder);
    const std::vector<int16_t> ours = test::as_s16(test::drain(decoder, 100));
    ASSERT_EQ(ours.size(), 4880u);
    std::vector<int16_t> reference = test::sox_decode_s16(path);
    // sox returns all 16 × 320 = 5120 samples, so it is trimmed to the count before comparing.
    ASSERT_EQ(reference.size(), 16u * 320) << "sox decodes the whole padded block";
    reference.resize(4880);
    EXPECT_EQ(ours, reference);
}

TEST(WavReaderGsm, SeeksAndPumpsByBlock)
{
    const std::string path = make_coded("gsm_seek", 8000, 1, "gsm-full-rate");
    const std::vector<uint8_t> file = test::read_bytes(path);
    FileReaderGSM reader(test::u16(path));
    ASSERT_TRUE(reader.is_open());
    // data_start is the file offset of the first block, used to locate raw blocks in the file
    // bytes.
    const uint32_t data_start = reader.format().data_start;

    reader.seek(4);
    EXPECT_EQ(reader.position(), 4);
    Chunk raw = reader.read(2);
    // Two 65-byte blocks are 130 bytes, found in the file at data_start + 4 × 65.
    ASSERT_EQ(raw.length(), 130u);
    EXPECT_EQ(raw.channels, 0) << "GSM blocks carry no format";
    EXPECT_TRUE(std::equal(raw.data(), raw.data() + 130, file.begin() + data_start + 4 * 65));
    EXPECT_EQ(reader.position(), 6);

    reader.seek(0);
    test::CollectingSink sink;
    connect(reader, &sink);
    // 13 blocks arrive as a batch of 10 (650 bytes) and then 3 (195 bytes).
    EXPECT_TRUE(reader.pump(13));
    ASSERT_EQ(sink.chunks.size(), 2u);
    EXPECT_EQ(sink.chunks[0].length(), 650u);
    EXPECT_EQ(sink.chunks[1].length(), 195u);
    EXPECT_EQ(reader.position(), 13);
}

// Raw GSM blocks carry no format, so the decoder must stamp its output as mono, 16-bit, 8000 Hz.
// Two blocks give 2 × 320 = 640 frames in a single chunk.
TEST(DecoderGsm, A130ByteChunkIs640SamplesOfMono8000)
{
    const std::string path = make_coded("gsm_two_blocks", 8000, 1, "gsm-full-rate");
    FileReaderGSM reader(test::u16(path));
    ASSERT_TRUE(reader.is_open());
    Chunk two = reader.read(2);
    ASSERT_EQ(two.length(), 130u);
    DecoderGSM decoder;
    test::CollectingSink sink;
    connect(decoder, &sink);
    decoder.on_data(two);
    ASSERT_EQ(sink.chunks.size(), 1u);
    EXPECT_EQ(sink.chunks[0].frames(), 640);
    EXPECT_EQ(sink.chunks[0].channels, 1);
    EXPECT_EQ(sink.chunks[0].bits, 16);
    EXPECT_EQ(sink.chunks[0].rate, 8000);
    std::vector<int16_t> reference = test::sox_decode_s16(path);
    reference.resize(640);
    EXPECT_EQ(test::as_s16(sink.bytes), reference);
}

}
}
