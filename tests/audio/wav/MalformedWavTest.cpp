// Hand-made and damaged WAV headers: the readers open what the RIFF rules
// allow, refuse the rest cleanly, and never read outside the file.

#include "audio/DecoderADPCM.h"
#include "audio/readers/FileReaderADPCM.h"
#include "audio/readers/FileReaderGSM.h"
#include "audio/readers/FileReaderPCM.h"
#include "tests/audio/support/AudioTestSupport.h"
#include "tests/audio/wav/WavBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>

namespace tonaro {
namespace {

using test::RawChunk;

// Callers reuse one name inside each loop, so each case overwrites the file of the case before it.
// A failed write is recorded as a test failure, but the path is still returned.
std::string write_case(const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = test::work_path(name + ".wav");
    EXPECT_TRUE(test::write_bytes(path, bytes));
    return path;
}

// 16-bit stereo 8000 Hz PCM fmt core.
std::vector<uint8_t> pcm_core() { return test::fmt_core(1, 2, 8000, 32000, 4, 16); }

// Appends b to a copy of a. Taking a by value lets callers pass temporaries such as pcm_core()
// directly.
std::vector<uint8_t> with(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Bytes in one unit of the reader's size and position: PCM counts bytes,
// the block readers count blocks.
int64_t unit_bytes(FileReaderWave& reader)
{
    // The PCM reader counts bytes; the ADPCM and GSM readers count blocks, so one unit is
    // block_align bytes. For example, size 4 with 16-byte blocks means 64 bytes.
    return dynamic_cast<FileReaderPCM*>(&reader) ? 1 : reader.format().block_align;
}

// Exercises every operation of an open or refused reader. A refused one
// gives nothing; an open one gives its data once by pumping and again by
// reading from the start, never more than its size from where it stands,
// and nothing from past its end.
void exercise(FileReaderWave& reader)
{
    test::CollectingSink sink;
    connect(reader, &sink);
    const int64_t size = reader.size();
    EXPECT_GE(size, 0);
    // A refused reader is only required to give nothing out. The position() call checks that it
    // can be called; its result is not tested.
    if (!reader.is_open()) {
        EXPECT_TRUE(reader.is_end());
        EXPECT_FALSE(reader.pump(100000));
        reader.position();
        reader.seek(3);
        EXPECT_TRUE(reader.read(1000).empty());
        reader.seek(-7);
        // Extreme arguments are used: a seek to INT32_MAX and a read of INT32_MAX.
        reader.seek(INT32_MAX);
        EXPECT_TRUE(reader.read(INT32_MAX).empty());
        reader.seek(0);
        EXPECT_TRUE(reader.read(INT32_MAX).empty());
        EXPECT_TRUE(sink.bytes.empty());
        return;
    }
    const int64_t unit = unit_bytes(reader);
    const int64_t frame = reader.format().block_align;
    // Keeping the fixtures under 100000 bytes means one pump(100000) must drain the whole file, so
    // its false result comes from running dry.
    ASSERT_LT(size * unit, 100000) << "the fixtures are small";
    EXPECT_EQ(reader.position(), 0);
    EXPECT_FALSE(reader.pump(100000)) << "runs dry first";
    const std::vector<uint8_t> pumped = sink.bytes;
    EXPECT_LE(int64_t(pumped.size()), size * unit);
    // The pumped bytes must lie within one frame or block of the full size. For example, 64 bytes
    // of 16-byte blocks allows more than 48 and at most 64 bytes.
    EXPECT_GT(int64_t(pumped.size()), size * unit - frame) << "all whole frames or blocks";
    EXPECT_TRUE(reader.is_end());

    // Where seek(3) lands is up to the reader. Only a non-negative position is required, and the
    // drained bytes are bounded by the size remaining from that position.
    reader.seek(3);
    const int64_t from = reader.position();
    EXPECT_GE(from, 0);
    EXPECT_LE(int64_t(test::drain(reader, 1000, nullptr, 1000).size()),
        std::max<int64_t>(size - from, 0) * unit);
    reader.seek(-7);
    EXPECT_EQ(reader.position(), 0);
    reader.seek(INT32_MAX);
    EXPECT_TRUE(reader.is_end());
    EXPECT_TRUE(reader.read(INT32_MAX).empty());
    // One read from the start must reproduce exactly the bytes that pumping gave.
    reader.seek(0);
    const Chunk all = reader.read(INT32_MAX);
    EXPECT_TRUE(std::vector<uint8_t>(all.data(), all.data() + all.length()) == pumped) << "read as pumped";
    // The sink is local to this function while the reader belongs to the caller, so the reader is
    // disconnected before the sink goes away.
    connect(reader, nullptr);
}

TEST(MalformedWav, PcmHeaderVariants)
{
    // 40 bytes is 10 frames of 16-bit stereo.
    const std::vector<uint8_t> data = test::ramp(40);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool opens;
        int32_t size; // when it opens
    } cases[] = {
        { "fmt of 16 bytes", test::riff_wave({ { "fmt ", pcm_core() }, { "data", data } }), true, 40 },
        { "fmt of 18 bytes (extension size 0)",
            test::riff_wave({ { "fmt ", with(pcm_core(), { 0, 0 }) }, { "data", data } }), true, 40 },
        { "LIST between fmt and data",
            test::riff_wave({ { "fmt ", pcm_core() }, { "LIST", test::ramp(26) }, { "data", data } }), true,
            40 },
        { "odd chunk without pad byte",
            test::riff_wave({ { "fmt ", pcm_core() }, { "junk", test::ramp(3) }, { "data", data } }), true,
            40 },
        { "odd chunk with its pad byte",
            test::riff_wave(
                { { "fmt ", pcm_core() }, { "LIST", test::ramp(3), {}, true }, { "data", data } }),
            true, 40 },
        { "two odd chunks, pad bytes written",
            test::riff_wave({ { "fmt ", pcm_core() }, { "LIST", test::ramp(5), {}, true },
                { "junk", test::ramp(1), {}, true }, { "data", data } }),
            true, 40 },
        { "two odd chunks, pad bytes left out",
            test::riff_wave({ { "fmt ", pcm_core() }, { "LIST", test::ramp(5) }, { "junk", test::ramp(1) },
                { "data", data } }),
            true, 40 },
        // A pad byte 'Z' before an empty chunk "abc ": read from the pad
        // byte on, "Zabc" with the size 32 fits the file as well. Both
        // places read as chunk headers; the RIFF rule (skip the pad) decides.
        { "pad byte that starts a plausible header too",
            test::riff_wave({ { "fmt ", pcm_core() }, { "LIST", with(test::ramp(3), { 'Z' }), 3u },
                { "abc ", {} }, { "data", data } }),
            true, 40 },
        { "odd fmt chunk with its pad byte",
            test::riff_wave({ { "fmt ", with(pcm_core(), { 0 }), {}, true }, { "data", data } }), true, 40 },
        { "LIST before fmt",
            test::riff_wave({ { "LIST", test::ramp(26) }, { "fmt ", pcm_core() }, { "data", data } }), false,
            0 },
        { "data size 0 means up to the end of the file",
            test::riff_wave({ { "fmt ", pcm_core() }, { "data", data, 0u } }), true, 40 },
        { "data size beyond the file is cut to the file",
            test::riff_wave({ { "fmt ", pcm_core() }, { "data", data, 0x7FFFFFF0u } }), true, 40 },
        { "data size with the top bit set",
            test::riff_wave({ { "fmt ", pcm_core() }, { "data", data, 0xFFFFFFFFu } }), true, 40 },
        { "data size below the file", test::riff_wave({ { "fmt ", pcm_core() }, { "data", data, 12u } }),
            true, 12 },
        { "fmt shorter than its core", test::riff_wave({ { "fmt ", test::ramp(14) }, { "data", data } }),
            false, 0 },
        { "fmt size past the end of the file",
            test::riff_wave({ { "fmt ", pcm_core(), 0xFFFFFFF0u }, { "data", data } }), false, 0 },
        { "chunk size past the end of the file",
            test::riff_wave(
                { { "fmt ", pcm_core() }, { "LIST", test::ramp(4), 0xFFFFFFF8u }, { "data", data } }),
            false, 0 },
        { "chunk size that wraps 32 bits back to the fmt chunk",
            test::riff_wave(
                { { "fmt ", pcm_core() }, { "LIST", test::ramp(4), 0xFFFFFFFFu - 35u }, { "data", data } }),
            false, 0 },
        { "no data chunk", test::riff_wave({ { "fmt ", pcm_core() }, { "LIST", test::ramp(8) } }), false, 0 },
        { "format tag 3",
            test::riff_wave({ { "fmt ", test::fmt_core(3, 1, 8000, 32000, 4, 32) }, { "data", data } }),
            false, 0 },
        { "not RIFF", with({ 'R', 'I', 'F', 'X' }, std::vector<uint8_t>(40, 0)), false, 0 },
        { "empty file", {}, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write_case("pcm_variant", c.bytes);
        FileReaderPCM reader(test::u16(path));
        ASSERT_EQ(reader.is_open(), c.opens);
        if (c.opens) {
            EXPECT_EQ(reader.size(), c.size);
            std::vector<uint8_t> got = test::drain(reader, 3);
            // PCM size is in bytes, so a case of size 12 must give the first 12 bytes of data.
            EXPECT_EQ(got, std::vector<uint8_t>(data.begin(), data.begin() + c.size));
            EXPECT_TRUE(reader.is_end());
        } else {
            EXPECT_TRUE(reader.is_end());
            EXPECT_TRUE(reader.read(10).empty());
        }
        // A fresh reader is used because the first one was drained to its end.
        FileReaderPCM again(test::u16(path));
        exercise(again);
        // A PCM file must be refused by both block readers.
        FileReaderADPCM adpcm(test::u16(path));
        EXPECT_FALSE(adpcm.is_open());
        FileReaderGSM gsm(test::u16(path));
        EXPECT_FALSE(gsm.is_open());
    }
}

// A Microsoft ADPCM header: mono, block of `align` bytes.
std::vector<uint8_t> adpcm_fmt(uint16_t channels, uint16_t align, uint16_t per_block, uint16_t pairs,
    uint16_t bits = 4)
{
    // Format tag 2 with the extension: an extension size of 2 + 2 + 4 × pairs, then samples per
    // block, the pair count and the pairs. With 7 pairs the extension size is 32 and the fmt chunk
    // is 16 + 2 + 32 = 50 bytes.
    std::vector<uint8_t> fmt = test::fmt_core(2, channels, 8000, 4096, align, bits);
    test::put16(fmt, 2 + 2 + 4 * pairs);
    test::put16(fmt, per_block);
    test::put16(fmt, pairs);
    const int16_t standard[7][2]
        = { { 256, 0 }, { 512, -256 }, { 0, 0 }, { 192, 64 }, { 240, 0 }, { 460, -208 }, { 392, -232 } };
    // The pair count may go past the table's 7 rows; i % 7 repeats them.
    for (uint16_t i = 0; i < pairs; ++i) {
        test::put16(fmt, uint16_t(standard[i % 7][0]));
        test::put16(fmt, uint16_t(standard[i % 7][1]));
    }
    return fmt;
}

// Blocks of 16 bytes (20 samples mono), predictor 0, small delta.
std::vector<uint8_t> adpcm_blocks(int count)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) {
        // A 7-byte mono block header: predictor 0, delta 16, first sample i and second sample 0,
        // all little-endian. Carrying the block index in the header lets the tests find each block
        // in the decoded output.
        const uint8_t header[7] = { 0, 16, 0, uint8_t(i), 0, 0, 0 };
        out.insert(out.end(), std::begin(header), std::end(header));
        // 9 bytes of nibbles give 18 samples; with the header's 2 samples that makes 20 per block.
        // 7 + 9 = 16 bytes, which matches block align 16.
        for (int j = 0; j < 9; ++j)
            out.push_back(uint8_t(0x12 + i + j));
    }
    return out;
}

TEST(MalformedWav, AdpcmHeaderVariants)
{
    // Four blocks: 64 bytes and 80 samples.
    const std::vector<uint8_t> blocks = adpcm_blocks(4);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool opens;
        int32_t size;
        int32_t samples { -1 }; // decoded; -1: size × 20
    } cases[] = {
        { "standard: fmt 50, fact, data",
            test::riff_wave(
                { { "fmt ", adpcm_fmt(1, 16, 20, 7) }, { "fact", test::u32_bytes(80) }, { "data", blocks } }),
            true, 4 },
        { "fact count ending inside the last block counts that block",
            test::riff_wave(
                { { "fmt ", adpcm_fmt(1, 16, 20, 7) }, { "fact", test::u32_bytes(79) }, { "data", blocks } }),
            true, 4, 79 },
        { "fact count ending inside a block before the last",
            test::riff_wave(
                { { "fmt ", adpcm_fmt(1, 16, 20, 7) }, { "fact", test::u32_bytes(45) }, { "data", blocks } }),
            true, 3, 45 },
        { "data ending inside the last block's header drops that block",
            test::riff_wave({ { "fmt ", adpcm_fmt(1, 16, 20, 7) }, { "fact", test::u32_bytes(80) },
                { "data", std::vector<uint8_t>(blocks.begin(), blocks.begin() + 3 * 16 + 6) } }),
            true, 3 },
        { "data ending inside the last block's nibbles keeps what it holds",
            test::riff_wave({ { "fmt ", adpcm_fmt(1, 16, 20, 7) }, { "fact", test::u32_bytes(80) },
                { "data", std::vector<uint8_t>(blocks.begin(), blocks.begin() + 3 * 16 + 10) } }),
            true, 4, 3 * 20 + 8 },
        { "fact chunk longer than its count",
            test::riff_wave({ { "fmt ", adpcm_fmt(1, 16, 20, 7) },
                { "fact", with(test::u32_bytes(80), test::ramp(6)) }, { "data", blocks } }),
            true, 4 },
        { "odd chunk with its pad byte between fact and data",
            test::riff_wave({ { "fmt ", adpcm_fmt(1, 16, 20, 7) }, { "fact", test::u32_bytes(80) },
                { "LIST", test::ramp(9), {}, true }, { "data", blocks } }),
            true, 4 },
        { "odd chunk with its pad byte between fmt and fact",
            test::riff_wave({ { "fmt ", adpcm_fmt(1, 16, 20, 7) }, { "LIST", test::ramp(9), {}, true },
                { "fact", test::u32_bytes(80) }, { "data", blocks } }),
            true, 4 },
        { "fact count beyond the data is cut to the blocks present",
            test::riff_wave({ { "fmt ", adpcm_fmt(1, 16, 20, 7) }, { "fact", test::u32_bytes(0xFFFFFFFFu) },
                { "data", blocks } }),
            true, 4 },
        { "LIST between fact and data",
            test::riff_wave({ { "fmt ", adpcm_fmt(1, 16, 20, 7) }, { "fact", test::u32_bytes(80) },
                { "LIST", test::ramp(10) }, { "data", blocks } }),
            true, 4 },
        { "no fact chunk", test::riff_wave({ { "fmt ", adpcm_fmt(1, 16, 20, 7) }, { "data", blocks } }),
            false, 0 },
        { "six coefficient pairs",
            test::riff_wave(
                { { "fmt ", adpcm_fmt(1, 16, 20, 6) }, { "fact", test::u32_bytes(80) }, { "data", blocks } }),
            false, 0 },
        { "pair count larger than the fmt chunk",
            test::riff_wave({ { "fmt ", adpcm_fmt(1, 16, 20, 7), 30u }, { "fact", test::u32_bytes(80) },
                { "data", blocks } }),
            false, 0 },
        { "three channels",
            test::riff_wave(
                { { "fmt ", adpcm_fmt(3, 16, 20, 7) }, { "fact", test::u32_bytes(80) }, { "data", blocks } }),
            false, 0 },
        { "8 bits per sample",
            test::riff_wave({ { "fmt ", adpcm_fmt(1, 16, 20, 7, 8) }, { "fact", test::u32_bytes(80) },
                { "data", blocks } }),
            false, 0 },
        { "samples per block 0",
            test::riff_wave(
                { { "fmt ", adpcm_fmt(1, 16, 0, 7) }, { "fact", test::u32_bytes(80) }, { "data", blocks } }),
            false, 0 },
        { "block align smaller than the block header",
            test::riff_wave(
                { { "fmt ", adpcm_fmt(2, 13, 2, 7) }, { "fact", test::u32_bytes(80) }, { "data", blocks } }),
            false, 0 },
        { "block align 0",
            test::riff_wave(
                { { "fmt ", adpcm_fmt(1, 0, 20, 7) }, { "fact", test::u32_bytes(80) }, { "data", blocks } }),
            false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write_case("adpcm_variant", c.bytes);
        FileReaderADPCM reader(test::u16(path));
        ASSERT_EQ(reader.is_open(), c.opens);
        // An ADPCM file must be refused by the PCM and GSM readers.
        EXPECT_FALSE(FileReaderPCM(test::u16(path)).is_open());
        EXPECT_FALSE(FileReaderGSM(test::u16(path)).is_open());
        if (c.opens) {
            EXPECT_EQ(reader.size(), c.size);
            DecoderADPCM decoder;
            connect(reader, &decoder);
            std::vector<int16_t> pcm = test::as_s16(test::drain(decoder, 7));
            // Worked cases: fact 45 needs blocks 0 to 2 because 40 < 45 ≤ 60. Data of 58 bytes
            // keeps block 3's 7-byte header plus 3 nibble bytes, giving 2 + 6 = 8 samples, so 68
            // in all.
            ASSERT_EQ(pcm.size(), size_t(c.samples >= 0 ? c.samples : c.size * 20));
            for (int32_t block = 0; block < c.size; ++block)
                EXPECT_EQ(pcm[size_t(block) * 20 + 1], block) << "each block's first header sample";
            EXPECT_TRUE(reader.is_end());
        }
        FileReaderADPCM again(test::u16(path));
        exercise(again);
    }
}

TEST(MalformedWav, GsmHeaderVariants)
{
    // Tag 49 with 0 bits and a 2-byte extension that holds the samples per block. The first case
    // has 8000 Hz mono and 65-byte blocks of 320 samples; each refused case changes one of these
    // from it.
    auto gsm_fmt = [](uint16_t channels, uint32_t rate, uint16_t align, uint16_t per_block) {
        std::vector<uint8_t> fmt = test::fmt_core(49, channels, rate, 1625, align, 0);
        test::put16(fmt, 2);
        test::put16(fmt, per_block);
        return fmt;
    };
    // Three 65-byte blocks; the fact count 960 is 3 × 320.
    const std::vector<uint8_t> blocks = test::ramp(65 * 3);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool opens;
        int32_t size;
    } cases[] = {
        { "standard: fmt 20, fact 4, data",
            test::riff_wave({ { "fmt ", gsm_fmt(1, 8000, 65, 320) }, { "fact", test::u32_bytes(960) },
                { "data", blocks } }),
            true, 3 },
        { "stereo",
            test::riff_wave({ { "fmt ", gsm_fmt(2, 8000, 65, 320) }, { "fact", test::u32_bytes(960) },
                { "data", blocks } }),
            false, 0 },
        { "16000 Hz",
            test::riff_wave({ { "fmt ", gsm_fmt(1, 16000, 65, 320) }, { "fact", test::u32_bytes(960) },
                { "data", blocks } }),
            false, 0 },
        { "block of 33",
            test::riff_wave({ { "fmt ", gsm_fmt(1, 8000, 33, 160) }, { "fact", test::u32_bytes(960) },
                { "data", blocks } }),
            false, 0 },
        { "fmt without extension",
            test::riff_wave({ { "fmt ", test::fmt_core(49, 1, 8000, 1625, 65, 0) },
                { "fact", test::u32_bytes(960) }, { "data", blocks } }),
            false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write_case("gsm_variant", c.bytes);
        FileReaderGSM reader(test::u16(path));
        ASSERT_EQ(reader.is_open(), c.opens);
        if (c.opens) {
            EXPECT_EQ(reader.size(), c.size);
        }
        FileReaderGSM again(test::u16(path));
        exercise(again);
    }
}

// Every prefix of a real file: refused while the header is incomplete, and
// opened with no more than the bytes present once it is complete (for
// ADPCM, a last block counts once its header is there).
template <typename Reader> void check_truncations(const std::string& name, const std::string& full_path)
{
    const std::vector<uint8_t> full = test::read_bytes(full_path);
    Reader whole(test::u16(full_path));
    ASSERT_TRUE(whole.is_open()) << name;
    // data_start is the offset of the first data byte; every shorter prefix leaves the header
    // incomplete.
    const uint32_t data_start = whole.format().data_start;
    // Every length from 0 up to 200 bytes past data_start, or to the end of the file if that comes
    // first.
    for (size_t length = 0; length <= data_start + 200 && length <= full.size(); ++length) {
        SCOPED_TRACE(testing::Message() << name << " cut at " << length);
        const std::string path
            = write_case(name + "_truncated", std::vector<uint8_t>(full.begin(), full.begin() + length));
        Reader reader(test::u16(path));
        // A reader must open exactly when the whole header, up to data_start, is present.
        ASSERT_EQ(reader.is_open(), length >= data_start) << name << " cut at " << length;
        if (reader.is_open()) {
            const int64_t data_bytes = int64_t(length) - data_start;
            const int64_t unit = unit_bytes(reader);
            const int64_t last_unit_bytes
                = std::is_same_v<Reader, FileReaderADPCM> ? 7 * reader.format().channels : unit;
            // The bytes the reported size needs. For example, an ADPCM stereo file of size 3 with
            // blocks of B bytes needs 2B + 14.
            const int64_t needed = reader.size() > 0 ? (reader.size() - 1) * unit + last_unit_bytes : 0;
            EXPECT_LE(needed, data_bytes) << name << " cut at " << length;
        }
        exercise(reader);
    }
}

TEST(MalformedWav, TruncatedAtEveryHeaderStep)
{
    const std::string pcm = test::work_path("trunc_pcm.wav");
    // 0.1 s of 8000 Hz stereo 16-bit audio: 800 frames, 3200 data bytes.
    ASSERT_TRUE(test::sox_make_wav(pcm, 8000, 2, 16, 0.1, "signed-integer"));
    const std::string adpcm = test::work_path("trunc_adpcm.wav");
    ASSERT_TRUE(test::sox_convert(pcm, adpcm, { "-e", "ms-adpcm" }));
    const std::string gsm = test::work_path("trunc_gsm.wav");
    // The GSM file is made mono because the GSM reader refuses stereo.
    ASSERT_TRUE(test::sox_convert(pcm, gsm, { "-c", "1", "-e", "gsm-full-rate" }));
    check_truncations<FileReaderPCM>("pcm", pcm);
    check_truncations<FileReaderADPCM>("adpcm", adpcm);
    check_truncations<FileReaderGSM>("gsm", gsm);
}

TEST(MalformedWav, APcmFileThatShrinksWhileOpenEndsAtItsNewEnd)
{
    const std::string path = test::work_path("shrinking_pcm.wav");
    ASSERT_TRUE(test::sox_make_wav(path, 8000, 1, 16, 0.2, "signed-integer"));
    FileReaderPCM reader(test::u16(path));
    ASSERT_TRUE(reader.is_open());
    // 100 frames of mono 16-bit audio are 200 bytes.
    EXPECT_EQ(reader.read(100).length(), 200u);
    // The file shrinks to 300 data bytes while the reader stays open.
    std::filesystem::resize_file(path, reader.format().data_start + 300);
    // The size follows the file's current length rather than the one seen at open.
    EXPECT_EQ(reader.size(), 300);
    // Only 300 − 200 = 100 bytes are left past the position.
    EXPECT_EQ(reader.read(100).length(), 100u);
    EXPECT_TRUE(reader.is_end());
    EXPECT_TRUE(reader.read(100).empty());
    EXPECT_FALSE(reader.pump(10));
}

TEST(MalformedWav, AShortBlockReadKeepsWholeBlocksAndRealigns)
{
    // Ten 16-bit blocks with a fact count of 200 = 10 × 20.
    const std::vector<uint8_t> bytes = test::riff_wave({ { "fmt ", adpcm_fmt(1, 16, 20, 7) },
        { "fact", test::u32_bytes(200) }, { "data", adpcm_blocks(10) } });
    const std::string path = write_case("shrinking_adpcm", bytes);
    FileReaderADPCM reader(test::u16(path));
    ASSERT_TRUE(reader.is_open());
    ASSERT_EQ(reader.size(), 10);
    // The file is cut in the middle of block 3 while open.
    std::filesystem::resize_file(path, reader.format().data_start + 3 * 16 + 5);
    Chunk blocks = reader.read(5);
    // Only the 3 whole blocks come out; the 5 bytes of block 3 are not handed out.
    EXPECT_EQ(blocks.length(), 3u * 16);
    EXPECT_EQ(reader.position(), 3);
    EXPECT_TRUE(reader.read(5).empty());
    // The file grows back: reading goes on at block 3 exactly.
    test::write_bytes(path, bytes);
    Chunk rest = reader.read(10);
    ASSERT_EQ(rest.length(), 7u * 16);
    // Byte 3 of a block is the low byte of its first header sample, which holds the block index,
    // so the read resumed at block 3.
    EXPECT_EQ(rest.data()[3], 3) << "block 3's header";
}

}
}
