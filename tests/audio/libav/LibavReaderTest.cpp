// The libav reader against the ffmpeg program on every format it covers:
// the same samples from the same first sample to the same last, whether
// read straight through, in odd read sizes, or after seeks anywhere.

#include "audio/MediaFile.h"
#include "audio/libav/LibavFixtures.h"
#include "audio/media/DecoderCheck.h"
#include "audio/readers/FileReaderLibav.h"
#include "audio/readers/FileReaderMP3.h"
#include "audio/support/AudioTestSupport.h"
#include "audio/support/ReaderChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace tonaro::test {
namespace {

// The first frame where two PCM streams differ, or -1.
int64_t first_difference(const std::vector<int16_t>& ours, const std::vector<int16_t>& reference,
    int channels)
{
    const size_t n = std::min(ours.size(), reference.size());
    const auto at = std::mismatch(ours.begin(), ours.begin() + long(n), reference.begin());
    if (at.first == ours.begin() + long(n))
        return ours.size() == reference.size() ? -1 : int64_t(n / size_t(channels));
    return int64_t(at.first - ours.begin()) / channels;
}

std::vector<int16_t> read_frames(FileReaderLibav& reader, int64_t frames, int32_t per_read)
{
    std::vector<int16_t> samples;
    while (int64_t(samples.size()) < frames * reader.channels()) {
        const int64_t left = frames - int64_t(samples.size()) / reader.channels();
        Chunk chunk = reader.read(int32_t(std::min<int64_t>(per_read, left)));
        if (chunk.empty())
            break;
        const std::vector<int16_t> got
            = as_s16(std::vector<uint8_t>(chunk.data(), chunk.data() + chunk.length()));
        samples.insert(samples.end(), got.begin(), got.end());
    }
    samples.resize(std::min<size_t>(samples.size(), size_t(frames * reader.channels())));
    return samples;
}

class LibavFormats : public ::testing::TestWithParam<LibavFixture> { };

TEST_P(LibavFormats, DecodesWhatFfmpegDecodesFromTheSameFirstSampleToTheSameLast)
{
    const LibavFixture& fixture = GetParam();
    const std::string path = make_libav_fixture(fixture);
    const int channels = std::min(fixture.channels, 2);
    const std::vector<int16_t> reference = ffmpeg_s16(path, fixture.channels);
    ASSERT_FALSE(reference.empty());

    std::unique_ptr<MediaFile> media = open_media(u16(path));
    ASSERT_TRUE(media);
    EXPECT_EQ(media->type(), MediaType::Libav);
    MediaControl& control = media->control();
    EXPECT_EQ(control.channels(), channels);
    EXPECT_EQ(control.rate(), fixture.rate);
    EXPECT_EQ(control.bits(), 16);
    EXPECT_EQ(control.units_per_second(), double(fixture.rate));
    EXPECT_EQ(int64_t(control.size()), int64_t(reference.size()) / channels);
    EXPECT_EQ(control.position(), 0);

    const Pcm ours = decode_all(*media, 4096);
    EXPECT_EQ(ours.channels, channels);
    EXPECT_EQ(ours.rate, fixture.rate);
    EXPECT_EQ(ours.frames(), reference.size() / size_t(channels));
    EXPECT_EQ(first_difference(ours.samples, reference, channels), -1);
    EXPECT_TRUE(control.is_end());
    EXPECT_TRUE(media->source().read(100).empty());
}

TEST_P(LibavFormats, OddReadSizesGiveTheSameSamples)
{
    const LibavFixture& fixture = GetParam();
    const std::string path = make_libav_fixture(fixture);
    const std::vector<int16_t> reference = ffmpeg_s16(path, fixture.channels);
    FileReaderLibav reader(u16(path));
    ASSERT_TRUE(reader.is_open());
    const std::vector<int16_t> ours = read_frames(reader, reader.size() + 10, 777);
    EXPECT_EQ(first_difference(ours, reference, reader.channels()), -1);
    EXPECT_EQ(reader.position(), reader.size());
    EXPECT_TRUE(reader.is_end());
}

TEST_P(LibavFormats, SeeksGiveWhatAStraightDecodeGivesThere)
{
    const LibavFixture& fixture = GetParam();
    const std::string path = make_libav_fixture(fixture);
    const std::vector<int16_t> straight = ffmpeg_s16(path, fixture.channels);
    FileReaderLibav reader(u16(path));
    ASSERT_TRUE(reader.is_open());
    const int channels = reader.channels();
    const int64_t total = reader.size();
    const int64_t rate = reader.rate();
    ASSERT_EQ(total, int64_t(straight.size()) / channels);
    // Start, middle, the last second, then back again, to odd places, and
    // a little ahead of where the reader stands.
    // (Where the signal fades out at the very end, substituted noise is all
    // there is: there only an exact decoder is compared.)
    std::vector<int64_t> targets { 0, total / 2, total - rate, total / 3 + 7, 1, total / 2 + 1000, 4000,
        total / 2 - 3 };
    if (!fixture.noise_decoder)
        targets.push_back(total - rate / 10);
    for (const int64_t target : targets) {
        SCOPED_TRACE("target " + std::to_string(target));
        reader.seek(target);
        EXPECT_EQ(reader.position(), target);
        const int64_t frames = std::min<int64_t>(rate / 2, total - target);
        const std::vector<int16_t> ours = read_frames(reader, frames, 1000);
        ASSERT_EQ(int64_t(ours.size()), frames * channels);
        const std::vector<int16_t> expected(straight.begin() + long(target * channels),
            straight.begin() + long((target + frames) * channels));
        if (!fixture.noise_decoder) {
            EXPECT_EQ(first_difference(ours, expected, channels), -1);
        } else {
            // The decoder's noise generator runs from the stream's start:
            // after a jump the noise it fills in differs by a step or two.
            double signal = 0;
            double difference = 0;
            int largest = 0;
            for (size_t i = 0; i < ours.size(); ++i) {
                const int d = std::abs(int(ours[i]) - int(expected[i]));
                largest = std::max(largest, d);
                difference += double(d) * d;
                signal += double(expected[i]) * expected[i];
            }
            EXPECT_LE(largest, 4);
            EXPECT_GE(10 * std::log10(signal / std::max(difference, 1.0)), 80.0);
        }
        EXPECT_EQ(reader.position(), target + frames);
    }
    reader.seek(total - 1);
    EXPECT_EQ(reader.read(100).frames(), 1);
    EXPECT_TRUE(reader.read(100).empty());
    EXPECT_TRUE(reader.is_end());
    expect_outside_seeks_land_on_the_ends(reader, reader.size());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LibavFormats, ::testing::ValuesIn(libav_fixtures()),
    [](const ::testing::TestParamInfo<LibavFixture>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

TEST(LibavReader, IsTriedAfterEveryOtherReaderAndByContentAlone)
{
    const std::string m4a = make_libav_fixture(libav_fixtures()[0]);
    // An M4A under any name opens through libav.
    for (const char* name : { "m4a_named.flac", "m4a_named_without_extension", "m4a_named.mp3" }) {
        const std::string copy = work_path(name);
        ASSERT_TRUE(write_bytes(copy, read_bytes(m4a)));
        std::unique_ptr<MediaFile> media = open_media(u16(copy));
        ASSERT_TRUE(media) << name;
        EXPECT_EQ(media->type(), MediaType::Libav) << name;
    }
    // What another reader takes stays with it, whatever its name, though
    // libav plays these too.
    const std::string source = work_path("pcm_source.wav");
    ASSERT_TRUE(sox_make_wav(source, 44100, 2, 16, 0.5));
    const std::string wav = work_path("pcm_named.m4a");
    ASSERT_TRUE(write_bytes(wav, read_bytes(source)));
    const std::string flac = work_path("flac_named.m4a");
    ASSERT_TRUE(run_tool({ "flac", "--silent", "--force", "-o", flac, source }));
    const std::string mp3 = work_path("mp3_named.m4a");
    ASSERT_TRUE(run_tool({ "ffmpeg", "-v", "error", "-y", "-nostdin", "-i", source, "-f", "mp3", mp3 }));
    const struct {
        std::string path;
        MediaType type;
    } others[] = { { wav, MediaType::PCM }, { flac, MediaType::FLAC }, { mp3, MediaType::MP3 } };
    for (const auto& other : others) {
        std::unique_ptr<MediaFile> media = open_media(u16(other.path));
        ASSERT_TRUE(media) << other.path;
        EXPECT_EQ(media->type(), other.type) << other.path;
    }
}

// Bytes that the MP3 reader's search takes for two consistent frames turn
// up in long AAC streams; here they are put at the end of each file. A file
// that begins as a container or stream only libav reads goes to libav still.
TEST(LibavReader, AFileBeginningAsLibavsOwnIsNotTakenForMp3ByStrayFrameHeaders)
{
    std::vector<uint8_t> stray { 0, 0, 0x0D, 0x20, 'f', 'r', 'e', 'e' }; // an MP4 'free' box
    for (int frame = 0; frame < 8; ++frame) {
        // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz: 417 bytes a frame.
        const uint8_t header[] = { 0xFF, 0xFB, 0x90, 0x00 };
        stray.insert(stray.end(), std::begin(header), std::end(header));
        stray.resize(stray.size() + 413);
    }
    stray.resize(0x0D20);
    for (const char* name : { "aac_lc.m4a", "aac_adts.aac", "alac.m4a", "pcm.aiff", "wmav2.wma", "ac3.ac3",
             "video_h264_aac.mkv", "video_h264_aac.mov" }) {
        SCOPED_TRACE(name);
        const auto fixture = std::find_if(libav_fixtures().begin(), libav_fixtures().end(),
            [&](const LibavFixture& f) { return std::string(f.name) == name; });
        ASSERT_NE(fixture, libav_fixtures().end());
        std::vector<uint8_t> bytes = read_bytes(make_libav_fixture(*fixture));
        bytes.insert(bytes.end(), stray.begin(), stray.end());
        const std::string path = work_path(std::string("stray_mp3_") + name);
        ASSERT_TRUE(write_bytes(path, bytes));
        FileReaderMP3 mp3(u16(path));
        EXPECT_TRUE(mp3.is_open()) << "the MP3 reader alone takes it";
        std::unique_ptr<MediaFile> media = open_media(u16(path));
        ASSERT_TRUE(media);
        EXPECT_EQ(media->type(), MediaType::Libav);
    }
    // A real MP3 whose first bytes look like nothing of libav's stays MP3.
    const std::string source = work_path("stray_source.wav");
    ASSERT_TRUE(sox_make_wav(source, 44100, 2, 16, 0.5));
    const std::string mp3 = work_path("stray_real.mp3");
    ASSERT_TRUE(run_tool({ "lame", "--quiet", "-b", "128", source, mp3 }));
    std::unique_ptr<MediaFile> media = open_media(u16(mp3));
    ASSERT_TRUE(media);
    EXPECT_EQ(media->type(), MediaType::MP3);
}

TEST(LibavReader, BeginsAsItsOwnFormatByTheFirstBytesAlone)
{
    const auto head = [](std::initializer_list<uint8_t> first) {
        std::vector<uint8_t> bytes(first);
        bytes.resize(16);
        return bytes;
    };
    const struct {
        std::vector<uint8_t> bytes;
        bool own;
    } cases[] = {
        { head({ 0, 0, 0, 0x20, 'f', 't', 'y', 'p', 'M', '4', 'A', ' ' }), true },
        { head({ 0, 0, 0, 0x08, 'w', 'i', 'd', 'e' }), true },
        { head({ 0x1A, 0x45, 0xDF, 0xA3, 0x9F }), true },
        { head({ 0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11, 0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE,
              0x6C }),
            true },
        { head({ 'F', 'O', 'R', 'M', 0, 0, 1, 0, 'A', 'I', 'F', 'F' }), true },
        { head({ 'F', 'O', 'R', 'M', 0, 0, 1, 0, 'A', 'I', 'F', 'C' }), true },
        { head({ 0xFF, 0xF1, 0x50, 0x80 }), true }, // ADTS, MPEG-4
        { head({ 0xFF, 0xF9, 0x50, 0x80 }), true }, // ADTS, MPEG-2
        { head({ 0x0B, 0x77, 0x12, 0x34 }), true }, // AC-3
        { head({ 0xFF, 0xFB, 0x90, 0x00 }), false }, // MPEG-1 Layer III
        { head({ 0xFF, 0xF3, 0x90, 0x00 }), false }, // MPEG-2 Layer III
        { head({ 'I', 'D', '3', 4, 0 }), false },
        { head({ 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E' }), false },
        { head({ 'F', 'O', 'R', 'M', 0, 0, 1, 0, '8', 'S', 'V', 'X' }), false },
        { head({ 'O', 'g', 'g', 'S' }), false }, { head({ 'f', 'L', 'a', 'C' }), false },
        { std::vector<uint8_t> { 0, 0, 0, 8, 'f', 't', 'y', 'p' }, false }, // fewer than 16 bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileReaderLibav::begins_as_own_format(c.bytes), c.own)
            << int(c.bytes[0]) << " " << int(c.bytes[1]);
}

TEST(LibavReader, OpensAgainForWorkAlongsideAndCannotHandOver)
{
    const std::string path = make_libav_fixture(libav_fixtures()[0]);
    std::unique_ptr<MediaFile> media = open_media(u16(path));
    ASSERT_TRUE(media);
    std::unique_ptr<MediaFile> again = media->open_again();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->type(), MediaType::Libav);
    EXPECT_EQ(again->control().size(), media->control().size());
    // AAC decoders carry state (the overlap, the noise generator) further
    // than a lead-in rebuilds.
    EXPECT_FALSE(media->handover().possible);
}

TEST(LibavReader, OneLargeReadIsBounded)
{
    const std::string path = make_libav_fixture(libav_fixtures()[0]);
    FileReaderLibav reader(u16(path));
    ASSERT_TRUE(reader.is_open());
    expect_one_large_read(reader, 2, 44100);
}

}
}
