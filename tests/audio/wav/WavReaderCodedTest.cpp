// Microsoft ADPCM and GSM 6.10 WAVs made by sox, decoded through our
// readers and decoders and compared with sox's own decoding.

#include "audio/DecoderADPCM.h"
#include "audio/DecoderGSM.h"
#include "audio/MediaControl.h"
#include "audio/readers/FileReaderADPCM.h"
#include "audio/readers/FileReaderGSM.h"
#include "tests/audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

namespace tonaro {
namespace {

std::string make_coded(const std::string& name, int rate, int channels, const std::string& encoding)
{
    const std::string pcm = test::work_path(name + "_source.wav");
    const std::string coded = test::work_path(name + ".wav");
    EXPECT_TRUE(test::sox_make_wav(pcm, rate, channels, 16, 0.6, "signed-integer"));
    EXPECT_TRUE(test::sox_convert(pcm, coded, { "-e", encoding }));
    return coded;
}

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
        EXPECT_EQ(per_block, DecoderADPCM::samples_per_block(c.channels, 4, format.block_align));
        // The last, partial block (the fact count is not a multiple of a
        // block here) is left out of the size and never read.
        const int32_t seconds_samples = static_cast<int32_t>(0.6 * c.rate);
        EXPECT_EQ(static_cast<int32_t>(format.fact_sample_count), seconds_samples);
        ASSERT_NE(seconds_samples % per_block, 0) << "the fixture should end in a partial block";
        EXPECT_EQ(reader.size(), seconds_samples / per_block);
        EXPECT_DOUBLE_EQ(reader.units_per_second(), double(c.rate) / per_block);

        DecoderADPCM decoder;
        connect(reader, &decoder);
        Chunk format_of;
        std::vector<int16_t> ours = test::as_s16(test::drain(decoder, 333, &format_of));
        EXPECT_EQ(format_of.channels, c.channels);
        EXPECT_EQ(format_of.bits, 16);
        EXPECT_EQ(format_of.rate, c.rate);
        const size_t expected_samples = size_t(reader.size()) * per_block * c.channels;
        ASSERT_EQ(ours.size(), expected_samples);
        ASSERT_GE(reference.size(), expected_samples);
        reference.resize(expected_samples);
        EXPECT_EQ(ours, reference);
        EXPECT_TRUE(reader.is_end());
    }
}

TEST(WavReaderAdpcm, AMono256ByteBlockIs500Samples)
{
    const std::string path = make_coded("adpcm_block256", 8000, 1, "ms-adpcm");
    FileReaderADPCM reader(test::u16(path));
    ASSERT_TRUE(reader.is_open());
    ASSERT_EQ(reader.format().block_align, 256);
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

TEST(WavReaderAdpcm, SeeksByBlock)
{
    const std::string path = make_coded("adpcm_seek", 22050, 2, "ms-adpcm");
    const std::vector<int16_t> reference = test::sox_decode_s16(path);
    FileReaderADPCM reader(test::u16(path));
    ASSERT_TRUE(reader.is_open());
    ASSERT_GE(reader.size(), 4);
    const int32_t per_block = reader.adpcm_format().samples_per_block;
    DecoderADPCM decoder;
    connect(reader, &decoder);

    for (int32_t block : { 3, 1, 0, reader.size() - 1 }) {
        reader.seek(block);
        EXPECT_EQ(reader.position(), block);
        Chunk pcm = decoder.read(per_block);
        ASSERT_EQ(pcm.frames(), per_block) << "block " << block;
        std::vector<int16_t> got = test::as_s16(std::vector<uint8_t>(pcm.data(), pcm.data() + pcm.length()));
        const auto from = reference.begin() + size_t(block) * per_block * 2;
        EXPECT_TRUE(std::equal(got.begin(), got.end(), from)) << "block " << block;
    }
    reader.seek(reader.size() + 3);
    EXPECT_TRUE(reader.is_end());
    EXPECT_TRUE(reader.read(1).empty());
    reader.seek(-2);
    EXPECT_EQ(reader.position(), 0);
}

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
    EXPECT_FALSE(reader.pump(reader.size())) << "ran dry before that many blocks";
    EXPECT_TRUE(reader.is_end());
}

TEST(DecoderAdpcm, APredictorIndexAbove6GivesASilentBlock)
{
    // Mono, block of 16 bytes: index 7, delta 16, samples 1000 and 2000.
    Chunk bad = Chunk::sized(16);
    uint8_t* b = bad.writable();
    const uint8_t header[7] = { 7, 16, 0, 0xE8, 0x03, 0xD0, 0x07 };
    std::copy(std::begin(header), std::end(header), b);
    std::fill(b + 7, b + 16, 0x77);
    Chunk good = Chunk::copy_of(b, 16);
    good.writable()[0] = 0;
    Chunk both = Chunk::sized(32);
    std::copy(bad.data(), bad.data() + 16, both.writable());
    std::copy(good.data(), good.data() + 16, both.writable() + 16);
    both.set_format(1, 4, 8000);
    both.block_align = 16;

    DecoderADPCM decoder;
    test::CollectingSink sink;
    connect(decoder, &sink);
    decoder.on_data(both);
    std::vector<int16_t> out = test::as_s16(sink.bytes);
    const int32_t per_block = DecoderADPCM::samples_per_block(1, 4, 16);
    ASSERT_EQ(per_block, 20);
    ASSERT_EQ(out.size(), 40u);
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
    EXPECT_EQ(reader.format().fmt_size, 20u);
    EXPECT_EQ(reader.channels(), 1);
    EXPECT_EQ(reader.rate(), 8000);
    EXPECT_EQ(reader.bits(), 16);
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
    ASSERT_EQ(ours.size(), size_t(reader.size()) * 320);
    ASSERT_GE(reference.size(), ours.size());
    // libgsm decodes exactly as sox's own GSM 06.10 code does.
    EXPECT_TRUE(std::equal(ours.begin(), ours.end(), reference.begin()));
}

TEST(WavReaderGsm, SeeksAndPumpsByBlock)
{
    const std::string path = make_coded("gsm_seek", 8000, 1, "gsm-full-rate");
    const std::vector<uint8_t> file = test::read_bytes(path);
    FileReaderGSM reader(test::u16(path));
    ASSERT_TRUE(reader.is_open());
    const uint32_t data_start = reader.format().data_start;

    reader.seek(4);
    EXPECT_EQ(reader.position(), 4);
    Chunk raw = reader.read(2);
    ASSERT_EQ(raw.length(), 130u);
    EXPECT_EQ(raw.channels, 0) << "GSM blocks carry no format";
    EXPECT_TRUE(std::equal(raw.data(), raw.data() + 130, file.begin() + data_start + 4 * 65));
    EXPECT_EQ(reader.position(), 6);

    reader.seek(0);
    test::CollectingSink sink;
    connect(reader, &sink);
    EXPECT_TRUE(reader.pump(13));
    ASSERT_EQ(sink.chunks.size(), 2u);
    EXPECT_EQ(sink.chunks[0].length(), 650u);
    EXPECT_EQ(sink.chunks[1].length(), 195u);
    EXPECT_EQ(reader.position(), 13);
}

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
