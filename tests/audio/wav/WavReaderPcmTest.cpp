// Linear PCM WAVs made by sox, read back and compared with sox's decoding.

#include "audio/MediaControl.h"
#include "audio/readers/FileReaderADPCM.h"
#include "audio/readers/FileReaderGSM.h"
#include "audio/readers/FileReaderPCM.h"
#include "tests/audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tonaro {
namespace {

// One sox-made linear PCM fixture. The name is also the work file's base name.
struct PcmCase {
    const char* name;
    int rate;
    int channels;
    int bits;
};

// 8-bit cases are unsigned and 16-bit cases are signed, matching the encoding make_pcm passes to
// sox.
const PcmCase pcm_cases[] = {
    { "u8_mono_8000", 8000, 1, 8 },
    { "u8_stereo_11025", 11025, 2, 8 },
    { "s16_mono_22050", 22050, 1, 16 },
    { "s16_stereo_44100", 44100, 2, 16 },
    { "s16_stereo_48000", 48000, 2, 16 },
    { "s16_mono_16000", 16000, 1, 16 },
};

// Every fixture is 0.4 s long. A failed sox run is only recorded, and the path is returned anyway.
std::string make_pcm(const PcmCase& c)
{
    const std::string path = test::work_path(std::string(c.name) + ".wav");
    const bool made = test::sox_make_wav(path, c.rate, c.channels, c.bits, 0.4,
        c.bits == 8 ? "unsigned-integer" : "signed-integer");
    EXPECT_TRUE(made) << path;
    return path;
}

// What sox decodes, as the bytes our PCM reader must deliver.
std::vector<uint8_t> sox_bytes(const std::string& path, int bits)
{
    // 8-bit data stays 8-bit. 16-bit samples are copied with memcpy, so their bytes keep the
    // host's in-memory order.
    if (bits == 8)
        return test::sox_decode_u8(path);
    std::vector<int16_t> samples = test::sox_decode_s16(path);
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

TEST(WavReaderPcm, DeliversExactlyWhatSoxDecodes)
{
    for (const PcmCase& c : pcm_cases) {
        SCOPED_TRACE(c.name);
        const std::string path = make_pcm(c);
        const std::vector<uint8_t> expected = sox_bytes(path, c.bits);
        ASSERT_FALSE(expected.empty());

        FileReaderPCM reader(test::u16(path));
        ASSERT_TRUE(reader.is_open());
        EXPECT_FALSE(reader.is_end());
        EXPECT_EQ(reader.channels(), c.channels);
        EXPECT_EQ(reader.bits(), c.bits);
        EXPECT_EQ(reader.rate(), c.rate);
        // Units are bytes, for example 44100 × 2 × 16 / 8 = 176400 bytes per second, with a
        // bitrate of 8 times that.
        const int bytes_per_second = c.rate * c.channels * c.bits / 8;
        EXPECT_EQ(reader.bitrate(), bytes_per_second * 8);
        EXPECT_DOUBLE_EQ(reader.units_per_second(), bytes_per_second);
        // The size in bytes equals the number of bytes sox decodes.
        EXPECT_EQ(reader.size(), static_cast<int32_t>(expected.size()));
        EXPECT_EQ(reader.position(), 0);

        Chunk format;
        std::vector<uint8_t> got = test::drain(reader, 999, &format);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(format.channels, c.channels);
        EXPECT_EQ(format.bits, c.bits);
        EXPECT_EQ(format.rate, c.rate);
        EXPECT_TRUE(reader.is_end());
        EXPECT_TRUE(reader.is_open()) << "the end is not a failure";
        EXPECT_EQ(reader.position(), reader.size());
    }
}

TEST(WavReaderPcm, PumpPushesEverythingInBatchesOfAtMost5000Frames)
{
    const PcmCase c { "pump_s16_stereo_44100", 44100, 2, 16 };
    const std::string path = make_pcm(c);
    FileReaderPCM reader(test::u16(path));
    ASSERT_TRUE(reader.is_open());
    test::CollectingSink sink;
    connect(reader, &sink);

    // 1001 bytes are 250 whole frames of 4 bytes.
    EXPECT_TRUE(reader.pump(1001));
    EXPECT_EQ(reader.position(), 1000);
    // Pumping exactly what is left succeeds and reaches the end. After that a further pump(4)
    // finds nothing and returns false.
    EXPECT_TRUE(reader.pump(reader.size() - reader.position()));
    EXPECT_TRUE(reader.is_end());
    EXPECT_FALSE(reader.pump(4)) << "ran dry";
    // However much is asked for, no single pushed chunk exceeds 5000 frames.
    for (const Chunk& chunk : sink.chunks)
        EXPECT_LE(chunk.frames(), 5000);
    EXPECT_EQ(sink.bytes, sox_bytes(path, 16));
}

TEST(WavReaderPcm, SeeksToWholeFramesWithinTheFile)
{
    const PcmCase c { "seek_s16_stereo_22050", 22050, 2, 16 };
    const std::string path = make_pcm(c);
    const std::vector<uint8_t> all = sox_bytes(path, 16);
    FileReaderPCM reader(test::u16(path));
    ASSERT_TRUE(reader.is_open());

    struct Seek {
        int32_t to;
        int32_t position;
    } seeks[] = { { 1001, 1000 }, { 3, 0 }, { -50, 0 }, { 4000, 4000 }, { 7, 4 } };
    for (const Seek& s : seeks) {
        reader.seek(s.to);
        EXPECT_EQ(reader.position(), s.position) << "seek(" << s.to << ")";
        Chunk chunk = reader.read(10);
        // Ten 4-byte frames are 40 bytes, compared against sox's bytes at the landed position.
        ASSERT_EQ(chunk.length(), 40u);
        EXPECT_EQ(0, std::memcmp(chunk.data(), all.data() + s.position, 40)) << "seek(" << s.to << ")";
    }

    // Past the data: at the end, nothing to read, still open.
    reader.seek(reader.size() + 400);
    EXPECT_TRUE(reader.is_end());
    EXPECT_TRUE(reader.read(10).empty());
    EXPECT_TRUE(reader.is_open());
    // After the seek past the end, seeking to 0 makes the reader readable again: one frame is 4
    // bytes.
    reader.seek(0);
    EXPECT_EQ(reader.read(1).length(), 4u);
}

TEST(WavReaderPcm, SecondsConvertThroughBytesPerSecond)
{
    const PcmCase c { "units_s16_mono_16000", 16000, 1, 16 };
    FileReaderPCM reader(test::u16(make_pcm(c)));
    ASSERT_TRUE(reader.is_open());
    // Mono 16-bit at 16000 Hz is 32000 bytes per second, so 0.25 s is 8000 bytes and 16000 bytes
    // are 0.5 s.
    EXPECT_EQ(seconds_to_units(reader, 0.25), 8000);
    EXPECT_DOUBLE_EQ(units_to_seconds(reader, 16000), 0.5);
}

// Every file is opened by all three readers. Only the reader for its encoding opens it, and the
// missing file opens in none.
TEST(WavReaderPcm, EachReaderAcceptsOnlyItsOwnFormat)
{
    const std::string pcm = make_pcm({ "accept_pcm", 8000, 1, 16 });
    const std::string adpcm = test::work_path("accept_adpcm.wav");
    const std::string gsm = test::work_path("accept_gsm.wav");
    ASSERT_TRUE(test::sox_convert(pcm, adpcm, { "-e", "ms-adpcm" }));
    ASSERT_TRUE(test::sox_convert(pcm, gsm, { "-e", "gsm-full-rate" }));
    const std::string missing = test::work_path("no such file.wav");

    struct Case {
        std::string path;
        bool pcm, adpcm, gsm;
    } cases[] = {
        { pcm, true, false, false },
        { adpcm, false, true, false },
        { gsm, false, false, true },
        { missing, false, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FileReaderPCM as_pcm(test::u16(c.path));
        FileReaderADPCM as_adpcm(test::u16(c.path));
        FileReaderGSM as_gsm(test::u16(c.path));
        EXPECT_EQ(as_pcm.is_open(), c.pcm);
        EXPECT_EQ(as_adpcm.is_open(), c.adpcm);
        EXPECT_EQ(as_gsm.is_open(), c.gsm);
        for (MediaControl* control : { static_cast<MediaControl*>(&as_pcm),
                 static_cast<MediaControl*>(&as_adpcm), static_cast<MediaControl*>(&as_gsm) }) {
            // A reader that failed to open counts as at its end, and pumping it reports false.
            if (!control->is_open()) {
                EXPECT_TRUE(control->is_end());
                EXPECT_FALSE(control->pump(100));
            }
        }
        // Reading from a PCM reader that failed to open yields an empty chunk.
        if (!c.pcm) {
            EXPECT_TRUE(as_pcm.read(100).empty());
        }
    }
}

}
}
