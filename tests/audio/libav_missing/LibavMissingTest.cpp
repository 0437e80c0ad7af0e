// The engine without its FFmpeg module: this program's TONARO_MODULE_DIR
// names an empty folder. Files only FFmpeg's libraries read are refused as
// unavailable, with the loader's reason; every other reader opens its own
// files and the MP3 and Ogg Vorbis ring tones are written as before, while
// the M4R writer refuses its first chunk.

#include "audio/DataNode.h"
#include "audio/LibavLoader.h"
#include "audio/M4rWriter.h"
#include "audio/MediaFile.h"
#include "audio/RingToneOutput.h"
#include "audio/libav/LibavFixtures.h"
#include "audio/readers/FileReaderLibav.h"
#include "audio/support/AudioTestSupport.h"
#include "pelmo/system/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace tonaro {
namespace {

using namespace tonaro::test;

TEST(LibavMissing, TheLoaderSaysWhy)
{
    EXPECT_EQ(libav_module(), nullptr);
    EXPECT_FALSE(FileReaderLibav::formats_available());
    EXPECT_NE(libav_module_failure().find("libtonaro_libav.so is not installed"), std::string::npos)
        << libav_module_failure();
}

TEST(LibavMissing, TheLibavFormatsAreRefusedAsUnavailable)
{
    for (const LibavFixture& fixture : {
             LibavFixture { "missing_song.m4a", 44100, 2, { "-c:a", "aac" } },
             LibavFixture { "missing_song.aiff", 22050, 1, {} },
             LibavFixture { "missing_song.ac3", 48000, 2, { "-c:a", "ac3" } },
         }) {
        SCOPED_TRACE(fixture.name);
        const std::string path = make_libav_fixture(fixture, 1.0);
        FileReaderLibav reader(u16(path));
        EXPECT_FALSE(reader.is_open());
        EXPECT_EQ(reader.refusal(), FileReaderLibav::Refusal::Unavailable);
        EXPECT_TRUE(reader.is_end());
        EXPECT_TRUE(reader.read(4096).empty());
        EXPECT_EQ(open_media(u16(path)), nullptr);
    }
    EXPECT_STREQ(FileReaderLibav::refusal_text(FileReaderLibav::Refusal::Unavailable),
        "the FFmpeg-library formats are unavailable");
}

TEST(LibavMissing, EveryOtherFormatStillOpens)
{
    const std::string wav = work_path("missing_source.wav");
    ASSERT_TRUE(sox_make_wav(wav, 44100, 2, 16, 1.0));
    struct Case {
        const char* name;
        std::vector<std::string> make; // the tool's command, {in} and {out} filled in
        MediaType type;
    };
    const Case cases[] = {
        { "missing.wav", {}, MediaType::PCM },
        { "missing_adpcm.wav", { "sox", "{in}", "-e", "ms-adpcm", "{out}" }, MediaType::ADPCM },
        { "missing_gsm.wav", { "sox", "{in}", "-r", "8000", "-c", "1", "-e", "gsm-full-rate", "{out}" },
            MediaType::GSM },
        { "missing.mp3", { "lame", "--quiet", "-b", "128", "{in}", "{out}" }, MediaType::MP3 },
        { "missing.ogg", { "oggenc", "--quiet", "-o", "{out}", "{in}" }, MediaType::Vorbis },
        { "missing.mpc", { "mpcenc", "--silent", "--overwrite", "{in}", "{out}" }, MediaType::MPC },
        { "missing.flac", { "flac", "--silent", "-f", "-o", "{out}", "{in}" }, MediaType::FLAC },
        { "missing.opus", { "opusenc", "--quiet", "{in}", "{out}" }, MediaType::Opus },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = c.make.empty() ? wav : work_path(c.name);
        if (!c.make.empty()) {
            std::vector<std::string> argv = c.make;
            for (std::string& arg : argv)
                arg = arg == "{in}" ? wav : arg == "{out}" ? out : arg;
            ASSERT_TRUE(run_tool(argv));
        }
        std::unique_ptr<MediaFile> media = open_media(u16(out));
        ASSERT_NE(media, nullptr);
        EXPECT_EQ(media->type(), c.type);
        EXPECT_GT(media->control().size(), 0);
    }
}

TEST(LibavMissing, RingTonesWithoutLibavAreWrittenTheM4rIsRefused)
{
    Chunk pcm = Chunk::sized(4410 * 4);
    pcm.set_format(2, 16, 44100);
    int16_t* samples = reinterpret_cast<int16_t*>(pcm.writable());
    for (int i = 0; i < 4410 * 2; ++i)
        samples[i] = int16_t(8000 * std::sin(i * 0.05));
    for (RingToneFormat format : ring_tone_formats) {
        const std::string path = work_path("missing_tone." + pelmo::to_utf8(ring_tone_extension(format)));
        std::unique_ptr<RingToneOutput> output = RingToneOutput::at(format, u16(path), 64000);
        ASSERT_NE(output, nullptr);
        const bool m4r = format == RingToneFormat::M4R;
        SCOPED_TRACE(path);
        EXPECT_EQ(output->input().on_data(pcm), m4r ? Flow::Error : Flow::Ok);
        EXPECT_EQ(output->finish(true), !m4r);
    }
    M4rWriter writer { pelmo::File() };
    EXPECT_FALSE(writer.ok());
    EXPECT_EQ(writer.frames(), 0);
    EXPECT_FALSE(writer.finish());
}

}
}
