// MP3 files made by real encoders (lame, ffmpeg's libmp3lame and mp2), read
// by our frame reader, decoded by libmad and compared with mpg123. With
// --no-gapless mpg123 decodes every frame of audio as libmad does and, like
// our reader, leaves out the encoder's Xing/Info tag frame, so both start
// at the same sample and deliver the same number of frames.
// Tolerance: a signal-to-difference ratio of at least 60 dB after aligning
// (both decoders are exact to within rounding; a lost or wrong frame costs
// far more).

#include "audio/DecoderMP3.h"
#include "audio/MediaFile.h"
#include "audio/media/DecoderCheck.h"
#include "audio/readers/FileReaderMP3.h"
#include "audio/readers/Mp3TagFrame.h"
#include "audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace tonaro {
namespace {

using namespace tonaro::test;

// What the first frame of a fixture is.
enum class Tag { None, Xing, Info };

struct Mp3Fixture {
    const char* name;
    int rate; // of the WAV that is encoded
    int channels;
    double seconds;
    std::vector<std::string> encoder; // lame or ffmpeg arguments; IN and OUT are filled in
    int expected_version;
    int expected_layer;
    Tag expected_tag;
};

const Mp3Fixture fixtures[] = {
    { "cbr128_joint", 44100, 2, 3.0, { "lame", "--quiet", "-b", "128", "-m", "j" }, 1, 3, Tag::Info },
    { "vbr_v2", 44100, 2, 3.0, { "lame", "--quiet", "-V", "2" }, 1, 3, Tag::Xing },
    { "cbr64_mono48", 48000, 1, 2.0, { "lame", "--quiet", "-b", "64", "-m", "m" }, 1, 3, Tag::Info },
    { "no_tag_frame", 44100, 2, 2.0, { "lame", "--quiet", "-t", "-b", "160" }, 1, 3, Tag::None },
    { "crc_protected_vbr", 44100, 2, 2.0, { "lame", "--quiet", "-p", "-V", "4" }, 1, 3, Tag::Xing },
    { "crc_protected_mono", 32000, 1, 2.0, { "lame", "--quiet", "-p", "-V", "6", "-m", "m" }, 1, 3,
        Tag::Xing },
    { "ffmpeg_cbr", 44100, 2, 2.0,
        { "ffmpeg", "-v", "error", "-y", "-i", "IN", "-c:a", "libmp3lame", "-b:a", "128k", "OUT" }, 1, 3,
        Tag::Info },
    { "ffmpeg_vbr", 48000, 2, 2.0,
        { "ffmpeg", "-v", "error", "-y", "-i", "IN", "-c:a", "libmp3lame", "-q:a", "3", "OUT" }, 1, 3,
        Tag::Xing },
    // LAME writes no tag frame where the frame is too small to hold it.
    { "mpeg2_22050_mono", 22050, 1, 2.0, { "lame", "--quiet", "-b", "48", "-m", "m" }, 2, 3, Tag::None },
    { "mpeg2_24000_joint", 24000, 2, 2.0, { "lame", "--quiet", "-b", "64", "-m", "j" }, 2, 3, Tag::Info },
    { "mpeg2_16000_vbr_mono", 16000, 1, 2.0, { "lame", "--quiet", "-V", "3", "-m", "m" }, 2, 3, Tag::Xing },
    { "mpeg2_ffmpeg_vbr", 22050, 2, 2.0,
        { "ffmpeg", "-v", "error", "-y", "-i", "IN", "-c:a", "libmp3lame", "-q:a", "5", "OUT" }, 2, 3,
        Tag::Xing },
    { "mpeg25_11025", 11025, 2, 2.0, { "lame", "--quiet", "-b", "32" }, 3, 3, Tag::Info },
    { "mpeg25_11025_vbr", 11025, 2, 2.0, { "lame", "--quiet", "-V", "5" }, 3, 3, Tag::Xing },
    { "mpeg25_8000_mono", 8000, 1, 2.0, { "lame", "--quiet", "-b", "16", "-m", "m" }, 3, 3, Tag::None },
    { "mpeg25_8000_vbr_mono", 8000, 1, 2.0, { "lame", "--quiet", "-V", "7", "-m", "m" }, 3, 3, Tag::Xing },
    { "layer2_44100", 44100, 2, 2.0,
        { "ffmpeg", "-v", "error", "-y", "-i", "IN", "-c:a", "mp2", "-b:a", "192k", "-f", "mp2", "OUT" }, 1,
        2, Tag::None },
    { "layer2_mpeg2_22050", 22050, 1, 2.0,
        { "ffmpeg", "-v", "error", "-y", "-i", "IN", "-c:a", "mp2", "-b:a", "64k", "-f", "mp2", "OUT" }, 2, 2,
        Tag::None },
};

Tag tag_of(FileReaderMP3& reader)
{
    const std::optional<Mp3TagFrame> tag = reader.tag_frame();
    if (!tag)
        return Tag::None;
    return tag->kind == Mp3TagFrame::Kind::Info ? Tag::Info : Tag::Xing;
}

std::string make_mp3(const Mp3Fixture& f)
{
    const std::string wav = work_path(std::string(f.name) + ".wav");
    const std::string mp3 = work_path(std::string(f.name) + ".mp3");
    static std::map<std::string, bool> made;
    if (made[mp3])
        return mp3;
    EXPECT_TRUE(sox_make_wav(wav, f.rate, f.channels, 16, f.seconds));
    std::vector<std::string> argv = f.encoder;
    if (argv[0] == "lame") {
        argv.push_back(wav);
        argv.push_back(mp3);
    } else {
        for (std::string& a : argv)
            a = a == "IN" ? wav : a == "OUT" ? mp3 : a;
    }
    EXPECT_TRUE(run_tool(argv));
    made[mp3] = true;
    return mp3;
}

Pcm mpg123_decode(const std::string& mp3, int channels, int rate)
{
    std::string raw;
    EXPECT_TRUE(run_tool({ "mpg123", "-q", "--no-gapless", "-s", mp3 }, &raw));
    return make_pcm(channels, rate, as_s16(std::vector<uint8_t>(raw.begin(), raw.end())));
}

TEST(Mp3Decode, MatchesMpg123ForEveryVersionAndLayer)
{
    for (const Mp3Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const std::string path = make_mp3(f);
        std::unique_ptr<MediaFile> media = open_media(u16(path));
        ASSERT_TRUE(media);
        EXPECT_EQ(media->type_name(), u"mp3");
        MediaControl& control = media->control();
        EXPECT_EQ(control.rate(), f.rate);
        EXPECT_EQ(control.channels(), f.channels);
        EXPECT_EQ(control.bits(), 16);
        auto* reader = dynamic_cast<FileReaderMP3*>(&control);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->first_header().version, f.expected_version);
        EXPECT_EQ(reader->first_header().layer, f.expected_layer);
        EXPECT_EQ(tag_of(*reader), f.expected_tag);

        const Pcm ours = decode_all(*media);
        EXPECT_TRUE(control.is_end());
        EXPECT_EQ(ours.channels, f.channels);
        EXPECT_EQ(ours.rate, f.rate);
        const Pcm reference = mpg123_decode(path, f.channels, f.rate);
        ASSERT_GT(reference.frames(), size_t(f.rate)); // at least a second

        // The same first sample (no frame of silence in front), every frame
        // there, the last one included.
        const Comparison c = compare_aligned(ours, reference, 2400);
        EXPECT_EQ(c.lag, 0);
        EXPECT_EQ(ours.frames(), reference.frames());
        EXPECT_GE(c.sdr_db, 60.0) << "max difference " << c.max_difference;

        // A tag frame's count is the count of frames decoded.
        const std::optional<Mp3TagFrame> tag = reader->tag_frame();
        if (tag && tag->frames) {
            EXPECT_EQ(ours.frames(), size_t(*tag->frames) * size_t(reader->first_header().samples));
        }
    }
}

// A VBR file's tag frame gives its exact duration: from the first frame of
// audio to the end of the file is the decoded length in seconds, and the
// bitrate is the stream's true mean, not a sampled estimate.
TEST(Mp3Decode, VbrTagFrameGivesTheExactDurationAndMeanBitrate)
{
    for (const Mp3Fixture& f : fixtures) {
        if (f.expected_tag != Tag::Xing)
            continue;
        SCOPED_TRACE(f.name);
        const std::string path = make_mp3(f);
        std::unique_ptr<MediaFile> media = open_media(u16(path));
        ASSERT_TRUE(media);
        MediaControl& control = media->control();
        auto& reader = dynamic_cast<FileReaderMP3&>(control);
        const std::optional<Mp3TagFrame> tag = reader.tag_frame();
        ASSERT_TRUE(tag && tag->frames);
        const int32_t audio_start = control.position();
        const double seconds = units_to_seconds(control, control.size() - audio_start);
        const double decoded_seconds = double(decode_all(*media).frames()) / f.rate;
        EXPECT_NEAR(seconds, decoded_seconds, 1e-9);
        // Bytes of audio (the file has no trailing tag) over that duration.
        const double mean = (control.size() - audio_start) * 8.0 / decoded_seconds;
        EXPECT_EQ(control.bitrate(), int(std::lround(mean)));
        EXPECT_DOUBLE_EQ(control.units_per_second(), mean / 8);
    }
}

// An ID3v2 tag in front whose bytes contain frame headers of the very same
// stream shape (as album art easily does): decoding must start at the real
// first frame, giving exactly the PCM of the untagged file.
TEST(Mp3Decode, Id3v2TagWithFalseSyncsIsSkipped)
{
    const Mp3Fixture& f = fixtures[0];
    const std::vector<uint8_t> plain = read_bytes(make_mp3(f));
    ASSERT_GT(plain.size(), 4u);

    std::vector<uint8_t> payload;
    for (int i = 0; i < 6; ++i) {
        // A header of the same version, layer, rate and mode every 500
        // bytes: never a frame length (417 or 418) apart, so no pair of them
        // confirms a stream, but each alone looks like a frame of it. The
        // last one sits 200 bytes before the tag's end, so its would-be
        // frame reaches into the real first frame.
        payload.insert(payload.end(), { 0xFF, 0xFB, 0x90, 0x44 });
        for (int j = 4; j < (i < 5 ? 500 : 200); ++j)
            payload.push_back(uint8_t(0x11 + (j * 7) % 0xE0));
    }
    const uint32_t size = uint32_t(payload.size());
    const uint8_t id3_header[10] = { 'I', 'D', '3', 3, 0, 0, // version 2.3, no flags
        uint8_t(size >> 21 & 0x7F), uint8_t(size >> 14 & 0x7F), uint8_t(size >> 7 & 0x7F),
        uint8_t(size & 0x7F) };
    std::vector<uint8_t> tagged;
    tagged.reserve(sizeof id3_header + payload.size() + plain.size());
    tagged.insert(tagged.end(), std::begin(id3_header), std::end(id3_header));
    tagged.insert(tagged.end(), payload.begin(), payload.end());
    tagged.insert(tagged.end(), plain.begin(), plain.end());
    const std::string tagged_path = work_path("tagged.mp3");
    ASSERT_TRUE(write_bytes(tagged_path, tagged));

    std::unique_ptr<MediaFile> plain_media = open_media(u16(work_path(std::string(f.name) + ".mp3")));
    std::unique_ptr<MediaFile> tagged_media = open_media(u16(tagged_path));
    ASSERT_TRUE(plain_media && tagged_media);
    EXPECT_EQ(tagged_media->type_name(), u"mp3");
    const Pcm expected = decode_all(*plain_media);
    const Pcm got = decode_all(*tagged_media);
    EXPECT_EQ(got.samples, expected.samples);
    // A seek to the start lands on the first frame too.
    tagged_media->control().seek(0);
    tagged_media->reset();
    EXPECT_EQ(decode_all(*tagged_media).samples, expected.samples);
}

TEST(Mp3Decode, SeekLandsOnAFrameAndDecodesTheSameAudio)
{
    const Mp3Fixture& f = fixtures[0];
    const std::string path = make_mp3(f);
    std::unique_ptr<MediaFile> media = open_media(u16(path));
    ASSERT_TRUE(media);
    const Pcm full = decode_all(*media);

    MediaControl& control = media->control();
    const int32_t target = control.size() / 2;
    control.seek(target);
    media->reset();
    EXPECT_EQ(control.position(), target);
    const Pcm part = decode_all(*media);
    ASSERT_GT(part.frames(), 3 * 1152u);
    // After the first frames (the bit reservoir and the synthesis filter
    // start empty) the PCM is the full decode's, sample for sample.
    const size_t skip = 3 * 1152 * size_t(f.channels);
    const std::vector<int16_t> tail(part.samples.begin() + long(skip), part.samples.end());
    ASSERT_LE(tail.size(), full.samples.size());
    const std::vector<int16_t> full_tail(full.samples.end() - long(tail.size()), full.samples.end());
    EXPECT_EQ(tail, full_tail);
}

TEST(Mp3Reader, HandsOutOneFramePerReadWithItsLength)
{
    const std::string path = make_mp3(fixtures[0]);
    FileReaderMP3 reader(u16(path));
    ASSERT_TRUE(reader.is_open());
    // The audio starts behind LAME's tag frame, one 417-byte frame in.
    EXPECT_EQ(reader.position(), 417);
    int32_t frames = 0;
    int32_t last_position = reader.position();
    for (;;) {
        Chunk chunk = reader.read(1000000);
        if (chunk.empty())
            break;
        ++frames;
        std::optional<FrameHeader> header
            = parse_header(std::span<const uint8_t>(chunk.data(), chunk.length()));
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(chunk.coded_bytes(), uint32_t(header->frame_length));
        EXPECT_EQ(chunk.channels, 0) << "coded bytes carry no PCM format";
        EXPECT_GE(int32_t(chunk.length()), header->frame_length + FileReaderMP3::frame_guard);
        EXPECT_EQ(reader.position(), last_position + header->frame_length);
        last_position = reader.position();
    }
    EXPECT_TRUE(reader.is_end());
    // 3 s at 44100 Hz: 115 frames of audio plus lame's padding, as many as
    // its tag frame counts; the tag frame itself is not handed out.
    const std::optional<Mp3TagFrame> tag = reader.tag_frame();
    ASSERT_TRUE(tag && tag->frames);
    EXPECT_EQ(frames, int32_t(*tag->frames));
    EXPECT_GE(frames, 115);
    EXPECT_LE(frames, 119);
}

TEST(Mp3Reader, PumpConsumesAtLeastTheUnitsAsked)
{
    const std::string path = make_mp3(fixtures[0]);
    FileReaderMP3 reader(u16(path));
    CollectingSink sink;
    connect(reader, &sink);
    const int32_t start = reader.position();
    ASSERT_TRUE(reader.pump(5000));
    const int32_t moved = reader.position() - start;
    EXPECT_GE(moved, 5000);
    EXPECT_LT(moved, 5000 + 418);
    const size_t frames = sink.chunks.size();
    EXPECT_EQ(frames, size_t(moved / 417)); // 417- and 418-byte frames
    // To the end: false once the reader ran dry.
    EXPECT_FALSE(reader.pump(100000000));
    EXPECT_TRUE(reader.is_end());
}

TEST(Mp3Reader, SeekBeyondTheEndStopsAtTheFileSize)
{
    FileReaderMP3 reader(u16(make_mp3(fixtures[0])));
    reader.seek(reader.size() + 12345);
    EXPECT_EQ(reader.position(), reader.size());
    EXPECT_TRUE(reader.is_end());
    EXPECT_TRUE(reader.read(1).empty());
}

TEST(Mp3Reader, EmptyFileIsOpenAndAtItsEnd)
{
    const std::string path = work_path("empty.mp3");
    ASSERT_TRUE(write_bytes(path, {}));
    FileReaderMP3 reader(u16(path));
    EXPECT_TRUE(reader.is_open());
    EXPECT_TRUE(reader.is_end());
    EXPECT_EQ(reader.channels(), 0);
    EXPECT_EQ(reader.rate(), 0);
    EXPECT_EQ(reader.bitrate(), 0);
    EXPECT_EQ(reader.size(), 0);
    EXPECT_TRUE(reader.read(1).empty());
}

TEST(Mp3Reader, WithoutATagFrameTheBitrateIsTheMeanOverSampledPoints)
{
    // 30 s of VBR (over 200000 bytes) without a tag frame: the reader
    // samples up to 20 points; the mean must be near the file's real
    // average and not the first frame's rate. Steady noise, so that 20
    // frames are a fair sample of the whole.
    const std::string wav = work_path("long.wav");
    const std::string mp3 = work_path("long_vbr_untagged.mp3");
    ASSERT_TRUE(run_tool({ "sox", "-R", "-q", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth",
        "30", "pinknoise", "vol", "0.3" }));
    ASSERT_TRUE(run_tool({ "lame", "--quiet", "-t", "-V", "0", wav, mp3 }));
    FileReaderMP3 reader(u16(mp3));
    ASSERT_TRUE(reader.is_open());
    EXPECT_FALSE(reader.tag_frame());
    const std::vector<uint8_t> bytes = read_bytes(mp3);
    ASSERT_GT(bytes.size(), 200000u);
    const double real_average = bytes.size() * 8.0 / 30.0;
    EXPECT_NEAR(reader.bitrate(), real_average, real_average * 0.2);
    const std::optional<FrameHeader> first = parse_header(bytes);
    ASSERT_TRUE(first.has_value());
    EXPECT_NE(reader.bitrate(), first->kbps * 1000);

    // The same audio with LAME's tag frame: the exact mean, from its count.
    const std::string tagged = work_path("long_vbr_tagged.mp3");
    ASSERT_TRUE(run_tool({ "lame", "--quiet", "-V", "0", wav, tagged }));
    FileReaderMP3 tagged_reader(u16(tagged));
    const std::optional<Mp3TagFrame> tag = tagged_reader.tag_frame();
    ASSERT_TRUE(tag && tag->frames);
    const double seconds = *tag->frames * 1152.0 / 44100;
    const double audio_bytes = double(tagged_reader.size() - tagged_reader.position());
    EXPECT_EQ(tagged_reader.bitrate(), int(std::lround(audio_bytes * 8 / seconds)));

    // A short file without a tag frame reports its first frame's rate.
    const std::string short_mp3 = work_path("short_vbr_untagged.mp3");
    ASSERT_TRUE(sox_make_wav(wav, 44100, 2, 16, 3.0));
    ASSERT_TRUE(run_tool({ "lame", "--quiet", "-t", "-V", "2", wav, short_mp3 }));
    FileReaderMP3 short_reader(u16(short_mp3));
    const std::optional<FrameHeader> short_first = parse_header(read_bytes(short_mp3));
    ASSERT_TRUE(short_first.has_value());
    EXPECT_EQ(short_reader.bitrate(), short_first->kbps * 1000);
    EXPECT_DOUBLE_EQ(short_reader.units_per_second(), short_first->kbps * 1000 / 8.0);
}

TEST(Mp3Decode, Mpeg25At12000OpensButYieldsNoPcm)
{
    const std::string wav = work_path("r12000.wav");
    const std::string mp3 = work_path("r12000.mp3");
    ASSERT_TRUE(sox_make_wav(wav, 12000, 1, 16, 1.0));
    ASSERT_TRUE(run_tool({ "lame", "--quiet", "-b", "24", "-m", "m", wav, mp3 }));
    std::unique_ptr<MediaFile> media = open_media(u16(mp3));
    ASSERT_TRUE(media);
    EXPECT_EQ(media->type_name(), u"mp3");
    EXPECT_EQ(media->control().rate(), 12000);
    EXPECT_TRUE(decode_all(*media).samples.empty());
}

// A signal driven past full scale: the decoder's output clips at 32767 and
// -32768 and recovers at once (the excess does not carry into later
// samples), matching mpg123, which clips the same way.
TEST(Mp3Decode, FullScaleClipsAndRecovers)
{
    const std::string wav = work_path("hot.wav");
    const std::string mp3 = work_path("hot.mp3");
    ASSERT_TRUE(run_tool({ "sox", "-q", "-D", "-n", "-r", "44100", "-c", "1", "-b", "16", wav, "synth", "2",
        "square", "220", "gain", "-0.1" }));
    ASSERT_TRUE(run_tool({ "lame", "--quiet", "-b", "128", "-m", "m", wav, mp3 }));
    std::unique_ptr<MediaFile> media = open_media(u16(mp3));
    ASSERT_TRUE(media);
    const Pcm ours = decode_all(*media);
    const Pcm reference = mpg123_decode(mp3, 1, 44100);
    const auto [low, high] = std::minmax_element(ours.samples.begin(), ours.samples.end());
    EXPECT_EQ(*high, 32767);
    EXPECT_EQ(*low, -32768);
    const Comparison c = compare_aligned(ours, reference, 2400);
    EXPECT_EQ(c.lag, 0);
    EXPECT_GE(c.sdr_db, 60.0) << "max difference " << c.max_difference;
}

}
}
