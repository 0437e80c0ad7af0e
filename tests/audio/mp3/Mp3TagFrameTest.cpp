// The encoder's tag frame in front of the audio: every variant is left out
// of the audio (as mpg123 and ffmpeg leave it out), what it counts is used
// only when it is whole and believable, and a frame that merely looks a
// little like one is decoded as the audio it is. The variants are LAME's
// own output with the tag frame rewritten byte by byte.

#include "audio/readers/Mp3TagFrame.h"
#include "audio/MediaFile.h"
#include "audio/media/DecoderCheck.h"
#include "audio/readers/FileReaderMP3.h"
#include "audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace tonaro {
namespace {

using namespace tonaro::test;

void put_be32(std::vector<uint8_t>& bytes, size_t at, uint32_t v)
{
    bytes[at] = uint8_t(v >> 24);
    bytes[at + 1] = uint8_t(v >> 16);
    bytes[at + 2] = uint8_t(v >> 8);
    bytes[at + 3] = uint8_t(v);
}

void put_text(std::vector<uint8_t>& bytes, size_t at, const char* text)
{
    std::memcpy(bytes.data() + at, text, std::strlen(text));
}

std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// 3 s of 44.1 kHz stereo VBR from LAME: a 417-byte Xing frame, then audio.
struct LameVbr {
    std::vector<uint8_t> tag_frame;
    std::vector<uint8_t> audio;
    uint32_t frames { 0 }; // the count LAME wrote
};

const LameVbr& lame_vbr()
{
    static LameVbr lame;
    if (!lame.audio.empty())
        return lame;
    const std::string wav = work_path("tag_source.wav");
    const std::string mp3 = work_path("tag_lame_vbr.mp3");
    EXPECT_TRUE(sox_make_wav(wav, 44100, 2, 16, 3.0));
    EXPECT_TRUE(run_tool({ "lame", "--quiet", "-V", "2", wav, mp3 }));
    const std::vector<uint8_t> bytes = read_bytes(mp3);
    const std::optional<FrameHeader> header = parse_header(bytes);
    EXPECT_TRUE(header && header->frame_length == 417);
    if (!header)
        return lame;
    lame.tag_frame.assign(bytes.begin(), bytes.begin() + header->frame_length);
    lame.audio.assign(bytes.begin() + header->frame_length, bytes.end());
    EXPECT_EQ(std::memcmp(lame.tag_frame.data() + 36, "Xing", 4), 0);
    lame.frames = uint32_t(lame.tag_frame[44]) << 24 | uint32_t(lame.tag_frame[45]) << 16
        | uint32_t(lame.tag_frame[46]) << 8 | lame.tag_frame[47];
    return lame;
}

// A frame with LAME's tag frame header and nothing else but zeros: valid
// Layer III side information that decodes to silence.
std::vector<uint8_t> blank_frame()
{
    std::vector<uint8_t> frame(417, 0);
    std::copy_n(lame_vbr().tag_frame.begin(), 4, frame.begin());
    return frame;
}

std::vector<uint8_t> xing_frame(const char* marker, size_t at, uint32_t flags, std::vector<uint32_t> fields)
{
    std::vector<uint8_t> frame = blank_frame();
    put_text(frame, at, marker);
    put_be32(frame, at + 4, flags);
    for (size_t i = 0; i < fields.size(); ++i)
        put_be32(frame, at + 8 + 4 * i, fields[i]);
    return frame;
}

std::vector<uint8_t> vbri_frame(uint32_t bytes, uint32_t frames)
{
    std::vector<uint8_t> frame = blank_frame();
    put_text(frame, 36, "VBRI");
    frame[41] = 1; // version
    frame[43] = 0x51; // delay
    frame[45] = 75; // quality
    put_be32(frame, 46, bytes);
    put_be32(frame, 50, frames);
    return frame;
}

std::vector<uint8_t> id3v2(size_t payload_size)
{
    std::vector<uint8_t> tag { 'I', 'D', '3', 4, 0, 0, uint8_t(payload_size >> 21 & 0x7F),
        uint8_t(payload_size >> 14 & 0x7F), uint8_t(payload_size >> 7 & 0x7F), uint8_t(payload_size & 0x7F) };
    for (size_t i = 0; i < payload_size; ++i)
        tag.push_back(uint8_t(i % 91 + 32));
    return tag;
}

enum class Rate {
    Exact, // the audio's bytes over the counted frames' duration
    Averaged, // sampled from frame headers (a short file: its first audio frame's)
};

Pcm mpg123(const std::string& path, int channels, int rate)
{
    std::string raw;
    EXPECT_TRUE(run_tool({ "mpg123", "-q", "--no-gapless", "-s", path }, &raw));
    return make_pcm(channels, rate, as_s16(std::vector<uint8_t>(raw.begin(), raw.end())));
}

TEST(Mp3TagFrame, EveryVariantAgainstMpg123)
{
    const LameVbr& lame = lame_vbr();
    ASSERT_FALSE(lame.audio.empty());
    const uint32_t stream_bytes = uint32_t(lame.tag_frame.size() + lame.audio.size());
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::optional<Mp3TagFrame::Kind> kind; // none: the first frame is audio
        Rate rate;
        // mpg123 does not know VBRI: it decodes that frame as silence.
        bool mpg123_decodes_the_tag { false };
    } cases[] = {
        { "LAME's Xing frame as written", concat(lame.tag_frame, lame.audio), Mp3TagFrame::Kind::Xing,
            Rate::Exact },
        { "Xing with the frame count only", concat(xing_frame("Xing", 36, 1, { lame.frames }), lame.audio),
            Mp3TagFrame::Kind::Xing, Rate::Exact },
        { "Xing with count and bytes",
            concat(xing_frame("Xing", 36, 3, { lame.frames, stream_bytes }), lame.audio),
            Mp3TagFrame::Kind::Xing, Rate::Exact },
        { "Xing without fields", concat(xing_frame("Xing", 36, 0, {}), lame.audio), Mp3TagFrame::Kind::Xing,
            Rate::Averaged },
        { "Xing counting 0 frames", concat(xing_frame("Xing", 36, 1, { 0 }), lame.audio),
            Mp3TagFrame::Kind::Xing, Rate::Averaged },
        { "Xing counting too few frames for any bitrate",
            concat(xing_frame("Xing", 36, 1, { 2 }), lame.audio), Mp3TagFrame::Kind::Xing, Rate::Averaged },
        { "Xing counting too many frames for any bitrate",
            concat(xing_frame("Xing", 36, 1, { 0xFFFFFFFFu }), lame.audio), Mp3TagFrame::Kind::Xing,
            Rate::Averaged },
        { "Xing whose byte count exceeds the file",
            concat(xing_frame("Xing", 36, 3, { lame.frames, 0x7FFFFFFFu }), lame.audio),
            Mp3TagFrame::Kind::Xing, Rate::Exact },
        { "Info (a constant-bitrate mark) on this stream",
            concat(xing_frame("Info", 36, 1, { lame.frames }), lame.audio), Mp3TagFrame::Kind::Info,
            Rate::Averaged },
        { "VBRI 32 bytes after the header", concat(vbri_frame(stream_bytes, lame.frames), lame.audio),
            Mp3TagFrame::Kind::Vbri, Rate::Exact, true },
        { "ID3v2 tag in front of the Xing frame", concat(concat(id3v2(777), lame.tag_frame), lame.audio),
            Mp3TagFrame::Kind::Xing, Rate::Exact },
        { "Xing four bytes late is no tag", concat(xing_frame("Xing", 40, 1, { lame.frames }), lame.audio),
            std::nullopt, Rate::Averaged },
        { "a blank first frame is audio", concat(blank_frame(), lame.audio), std::nullopt, Rate::Averaged },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = work_path("tag_variant.mp3");
        ASSERT_TRUE(write_bytes(path, c.bytes));
        std::unique_ptr<MediaFile> media = open_media(u16(path));
        ASSERT_TRUE(media);
        ASSERT_EQ(media->type_name(), u"mp3");
        auto& reader = dynamic_cast<FileReaderMP3&>(media->control());
        const std::optional<Mp3TagFrame> tag = reader.tag_frame();
        ASSERT_EQ(tag.has_value(), c.kind.has_value());
        if (tag) {
            EXPECT_EQ(tag->kind, *c.kind);
        }

        if (c.rate == Rate::Exact) {
            const double seconds = lame.frames * 1152.0 / 44100;
            EXPECT_EQ(reader.bitrate(), int(std::lround(lame.audio.size() * 8 / seconds)));
            EXPECT_DOUBLE_EQ(reader.units_per_second(), lame.audio.size() / seconds);
        } else {
            // The file is short: its first frame of audio is the sample.
            const std::optional<FrameHeader> audio_first = parse_header(c.kind ? lame.audio : blank_frame());
            ASSERT_TRUE(audio_first);
            EXPECT_EQ(reader.bitrate(), audio_first->kbps * 1000);
            EXPECT_DOUBLE_EQ(reader.units_per_second(), reader.bitrate() / 8.0);
        }

        const Pcm ours = decode_all(*media);
        Pcm reference = mpg123(path, 2, 44100);
        if (c.mpg123_decodes_the_tag)
            reference.samples.erase(reference.samples.begin(), reference.samples.begin() + 1152 * 2);
        EXPECT_EQ(ours.frames(), reference.frames());
        const Comparison cmp = compare_aligned(ours, reference, 2400);
        EXPECT_EQ(cmp.lag, 0);
        EXPECT_GE(cmp.sdr_db, 60.0) << "max difference " << cmp.max_difference;
        // A tag frame is no audio: what is decoded is LAME's audio, frame by frame.
        const size_t audio_frames = c.kind ? lame.frames : lame.frames + 1;
        EXPECT_EQ(ours.frames(), audio_frames * 1152);
    }
}

// A tag frame so small that the count its flags announce is cut off by the
// frame's end (an 8 kbit/s MPEG-2 mono frame of 24 bytes): still no audio,
// and no count is taken from it.
TEST(Mp3TagFrame, ATruncatedTagFrameIsLeftOutWithoutItsCount)
{
    const std::string wav = work_path("tag_mpeg2.wav");
    const std::string plain = work_path("tag_mpeg2_plain.mp3");
    ASSERT_TRUE(sox_make_wav(wav, 24000, 1, 16, 2.0));
    // LAME writes no tag frame of its own into frames this small.
    ASSERT_TRUE(run_tool({ "lame", "--quiet", "-b", "32", "-m", "m", "--resample", "24", wav, plain }));
    const std::vector<uint8_t> audio = read_bytes(plain);
    const std::optional<FrameHeader> audio_first = parse_header(audio);
    ASSERT_TRUE(audio_first && audio_first->version == 2 && audio_first->channels == 1
        && audio_first->sample_rate == 24000);

    // MPEG-2, Layer III, no CRC; 8 kbit/s at 24000 Hz; single channel.
    std::vector<uint8_t> tag_frame { 0xFF, 0xF3, 0x14, 0xC4 };
    tag_frame.resize(24, 0);
    put_text(tag_frame, 4 + 9, "Xing");
    tag_frame[4 + 9 + 7] = 1; // flags: a frame count, which would need bytes 21 to 24
    tag_frame[21] = 0x7F;
    const std::optional<FrameHeader> tag_header = parse_header(tag_frame);
    ASSERT_TRUE(tag_header && tag_header->frame_length == 24);

    const std::string path = work_path("tag_truncated.mp3");
    ASSERT_TRUE(write_bytes(path, concat(tag_frame, audio)));
    std::unique_ptr<MediaFile> media = open_media(u16(path));
    ASSERT_TRUE(media);
    auto& reader = dynamic_cast<FileReaderMP3&>(media->control());
    const std::optional<Mp3TagFrame> tag = reader.tag_frame();
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->kind, Mp3TagFrame::Kind::Xing);
    EXPECT_FALSE(tag->frames);
    EXPECT_EQ(reader.bitrate(), audio_first->kbps * 1000);
    EXPECT_EQ(media->control().position(), 24);

    std::unique_ptr<MediaFile> plain_media = open_media(u16(plain));
    ASSERT_TRUE(plain_media);
    const Pcm ours = decode_all(*media);
    EXPECT_EQ(ours.samples, decode_all(*plain_media).samples);
    const Pcm reference = mpg123(path, 1, 24000);
    EXPECT_EQ(ours.frames(), reference.frames());
    EXPECT_EQ(compare_aligned(ours, reference, 1200).lag, 0);

    // A file that ends inside its tag frame holds no audio to open.
    const std::string cut = work_path("tag_cut.mp3");
    ASSERT_TRUE(write_bytes(cut,
        concat(id3v2(100),
            std::vector<uint8_t>(lame_vbr().tag_frame.begin(), lame_vbr().tag_frame.begin() + 200))));
    EXPECT_FALSE(open_media(u16(cut)));
}

// Seeks never land on the tag frame: a seek to any byte before the audio
// starts at its first frame, and positions stay bytes of the file.
TEST(Mp3TagFrame, SeeksBeforeTheAudioStartAtItsFirstFrame)
{
    const LameVbr& lame = lame_vbr();
    const std::vector<uint8_t> id3 = id3v2(300);
    const std::string path = work_path("tag_seek.mp3");
    ASSERT_TRUE(write_bytes(path, concat(concat(id3, lame.tag_frame), lame.audio)));
    std::unique_ptr<MediaFile> media = open_media(u16(path));
    ASSERT_TRUE(media);
    MediaControl& control = media->control();
    const int32_t audio_start = int32_t(id3.size() + lame.tag_frame.size());
    EXPECT_EQ(control.position(), audio_start);
    EXPECT_EQ(control.size(), int32_t(id3.size() + lame.tag_frame.size() + lame.audio.size()));
    const Pcm whole = decode_all(*media);
    for (int32_t target : { 0, int32_t(id3.size()), int32_t(id3.size()) + 100, audio_start }) {
        SCOPED_TRACE(target);
        control.seek(target);
        media->reset();
        EXPECT_EQ(control.position(), audio_start);
        EXPECT_EQ(decode_all(*media).samples, whole.samples);
    }
}

}
}
