// Probing by content: each kind of file made by its real encoder opens as
// its own type, whatever its name, and reset() does what each type needs.

#include "audio/MediaFile.h"
#include "audio/Converter.h"
#include "audio/media/DecoderCheck.h"
#include "audio/readers/FileReaderPCM.h"
#include "audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tonaro {
namespace {

using namespace tonaro::test;

struct ProbeCase {
    const char* type;
    bool source_is_reader;
    std::vector<std::string> encode; // WAV -> file; IN and OUT filled in ("" = the WAV itself)
    int rate;
    int channels;
};

const ProbeCase probe_cases[] = {
    { "PCM", true, {}, 44100, 2 },
    { "ADPCM", false, { "sox", "-q", "-D", "IN", "-e", "ms-adpcm", "OUT" }, 44100, 2 },
    { "GSM", false, { "sox", "-q", "-D", "IN", "-r", "8000", "-c", "1", "-e", "gsm-full-rate", "OUT" }, 8000,
        1 },
    { "Vorbis", true, { "oggenc", "-Q", "-o", "OUT", "IN" }, 44100, 2 },
    { "MPC", true, { "mpcenc", "--silent", "--overwrite", "IN", "OUT" }, 44100, 2 },
    { "FLAC", true, { "flac", "--silent", "--force", "-o", "OUT", "IN" }, 44100, 2 },
    // Opus always decodes at 48 kHz, whatever the original's rate.
    { "Opus", true, { "opusenc", "--quiet", "IN", "OUT" }, 48000, 2 },
    { "mp3", false, { "lame", "--quiet", "-b", "128", "IN", "OUT" }, 44100, 2 },
};

// Every fixture is named ".dat": probing looks at the content only.
std::string make_probe_fixture(const ProbeCase& c)
{
    const std::string wav = work_path("probe_source.wav");
    const std::string out = work_path(std::string("probe_") + c.type + ".dat");
    if (!std::filesystem::exists(wav)) {
        EXPECT_TRUE(sox_make_wav(wav, 44100, 2, 16, 1.5));
    }
    if (c.encode.empty()) {
        EXPECT_TRUE(write_bytes(out, read_bytes(wav)));
        return out;
    }
    std::vector<std::string> argv = c.encode;
    for (std::string& a : argv)
        a = a == "IN" ? wav : a == "OUT" ? out : a;
    // Some encoders pick their output format by the name: encode to a
    // properly named file first.
    const std::string named = out
        + (c.type == std::string("Vorbis")      ? ".ogg"
                : c.type == std::string("MPC")  ? ".mpc"
                : c.type == std::string("FLAC") ? ".flac"
                : c.type == std::string("Opus") ? ".opus"
                : c.type == std::string("mp3")  ? ".mp3"
                                                : ".wav");
    for (std::string& a : argv)
        a = a == out ? named : a;
    EXPECT_TRUE(run_tool(argv));
    EXPECT_TRUE(write_bytes(out, read_bytes(named)));
    return out;
}

TEST(OpenMedia, ProbesEachFormatByContentInOrder)
{
    for (const ProbeCase& c : probe_cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<MediaFile> media = open_media(u16(make_probe_fixture(c)));
        ASSERT_TRUE(media);
        EXPECT_EQ(media->type_name(), u16(c.type));
        MediaControl& control = media->control();
        EXPECT_TRUE(control.is_open());
        EXPECT_EQ(control.rate(), c.rate);
        EXPECT_EQ(control.channels(), c.channels);
        // The source is the reader itself, or the decoder behind it.
        DataSource* reader_as_source = dynamic_cast<DataSource*>(&control);
        ASSERT_NE(reader_as_source, nullptr);
        EXPECT_EQ(&media->source() == reader_as_source, c.source_is_reader);
        // Every format delivers PCM of its own rate; coded ones 16-bit.
        Chunk pcm = media->source().read(1000);
        ASSERT_FALSE(pcm.empty());
        EXPECT_EQ(pcm.rate, c.rate);
        EXPECT_EQ(pcm.channels, c.channels);
        EXPECT_EQ(pcm.bits, 16);
        // Units per second agree with the reader's unit.
        const double seconds = units_to_seconds(control, control.size());
        EXPECT_NEAR(seconds, 1.5, 0.25);
    }
}

// The type each reader is known by, and the unit its positions count in:
// a wrong entry in the type's table shows as a unit whose second is not
// the reader's (a frame is 1/rate s, a block many samples, a byte 8/bitrate s).
TEST(OpenMedia, TypeAndPositionUnitMatchTheReader)
{
    const MediaType types[] = { MediaType::PCM, MediaType::ADPCM, MediaType::GSM, MediaType::Vorbis,
        MediaType::MPC, MediaType::FLAC, MediaType::Opus, MediaType::MP3 };
    static_assert(std::size(types) == std::size(probe_cases));
    for (size_t i = 0; i < std::size(types); ++i) {
        const ProbeCase& c = probe_cases[i];
        SCOPED_TRACE(c.type);
        std::unique_ptr<MediaFile> media = open_media(u16(make_probe_fixture(c)));
        ASSERT_TRUE(media);
        EXPECT_EQ(media->type(), types[i]);
        EXPECT_EQ(media->type_name(), media_type_name(types[i]));
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(media_type_name(types[j]), media_type_name(types[i]));
        const MediaControl& control = media->control();
        const double per_second = control.units_per_second();
        switch (position_unit(media->type())) {
        case PositionUnit::Frame:
            EXPECT_EQ(per_second, double(control.rate()));
            break;
        case PositionUnit::Block:
            EXPECT_GT(per_second, 0.0);
            EXPECT_LT(per_second, control.rate() / 100.0);
            break;
        case PositionUnit::Byte:
            EXPECT_EQ(per_second, control.bitrate() / 8.0);
            break;
        }
    }
}

// Another MediaFile of the same file, for measuring alongside: the same
// type and PCM from its own reader; take-over only where the decoder's
// state can be rebuilt exactly.
TEST(MediaFile, OpensAgainWithAReaderOfItsOwn)
{
    for (const ProbeCase& c : probe_cases) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<MediaFile> media = open_media(u16(make_probe_fixture(c)));
        ASSERT_TRUE(media);
        std::unique_ptr<MediaFile> again = media->open_again();
        ASSERT_TRUE(again);
        EXPECT_EQ(again->type_name(), media->type_name());
        EXPECT_NE(&again->control(), &media->control());
        media->control().seek(media->control().size() / 2);
        EXPECT_EQ(decode_all(*again).samples.size(),
            decode_all(*open_media(u16(make_probe_fixture(c)))).samples.size());

        const Handover handover = media->handover();
        const std::string type = c.type;
        EXPECT_EQ(handover.possible, type == "PCM" || type == "ADPCM" || type == "FLAC" || type == "mp3");
        EXPECT_EQ(handover.lead_in > 0, type == "mp3");
        EXPECT_EQ(handover.whole_frames, type == "mp3" ? 2 : 0);
    }
    // A MediaFile that open_media did not make cannot open again.
    MediaFile bare(MediaType::PCM, std::make_unique<FileReaderPCM>(u16(make_probe_fixture(probe_cases[0]))),
        nullptr);
    EXPECT_FALSE(bare.open_again());
}

TEST(OpenMedia, AcceptsNothingElse)
{
    const std::string text = work_path("notes.txt");
    std::string words;
    for (int i = 0; i < 500; ++i)
        words += "a line of plain text, number " + std::to_string(i) + "\n";
    ASSERT_TRUE(write_bytes(text, std::vector<uint8_t>(words.begin(), words.end())));
    EXPECT_FALSE(open_media(u16(text)));
    EXPECT_FALSE(open_media(u16(work_path("does_not_exist.wav"))));
    EXPECT_FALSE(open_media(u16(work_dir()))); // a folder
}

TEST(OpenMedia, EmptyFileOpensAsMp3WithNothingToPlay)
{
    const std::string path = work_path("empty.wav");
    ASSERT_TRUE(write_bytes(path, {}));
    std::unique_ptr<MediaFile> media = open_media(u16(path));
    ASSERT_TRUE(media);
    EXPECT_EQ(media->type_name(), u"mp3");
    EXPECT_TRUE(media->control().is_end());
    EXPECT_TRUE(media->source().read(1000).empty());
}

TEST(MediaFile, ResetOnPcmChangesNothing)
{
    const std::string path = make_probe_fixture(probe_cases[0]);
    std::unique_ptr<MediaFile> a = open_media(u16(path));
    std::unique_ptr<MediaFile> b = open_media(u16(path));
    ASSERT_TRUE(a && b);
    const Pcm whole = decode_all(*a, 1000);
    Pcm pieces;
    for (;;) {
        Chunk chunk = b->source().read(777);
        if (chunk.empty())
            break;
        b->reset();
        const std::vector<int16_t> s
            = as_s16(std::vector<uint8_t>(chunk.data(), chunk.data() + chunk.length()));
        pieces.samples.insert(pieces.samples.end(), s.begin(), s.end());
    }
    EXPECT_EQ(pieces.samples, whole.samples);
}

TEST(MediaFile, ResetOnMp3KeepsPendingPcmAndStartsAFreshDecoder)
{
    const std::string path = make_probe_fixture(probe_cases[std::size(probe_cases) - 1]);
    std::unique_ptr<MediaFile> media = open_media(u16(path));
    ASSERT_TRUE(media);
    const Pcm whole = decode_all(*media, 100000);

    std::unique_ptr<MediaFile> again = open_media(u16(path));
    Chunk first = again->source().read(100); // a frame decoded, 100 of its frames out
    ASSERT_EQ(first.frames(), 100);
    again->reset();
    // The rest of the decoded frame is handed out first, unchanged.
    Chunk rest = again->source().read(100000);
    ASSERT_FALSE(rest.empty());
    const std::vector<int16_t> got = as_s16(std::vector<uint8_t>(rest.data(), rest.data() + rest.length()));
    EXPECT_TRUE(std::equal(got.begin(), got.end(), whole.samples.begin() + 200));
    // Decoding goes on after the reset (the fresh context may drop a frame
    // whose bits live in earlier frames, but the stream continues).
    const Pcm after = decode_all(*again, 100000);
    EXPECT_GT(after.frames(), whole.frames() / 2);
}

}
}
