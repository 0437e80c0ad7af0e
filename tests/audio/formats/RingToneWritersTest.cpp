// The Ogg Vorbis and M4R writers: what they write is read back by
// independent tools (ffprobe for the codec, channels, rate and container;
// oggdec and ffmpeg for the length and the level), the same PCM always
// gives the same bytes, and a failed write or a wrong chunk is reported.

#include "audio/M4rWriter.h"
#include "audio/MediaFile.h"
#include "audio/OggVorbisWriter.h"
#include "audio/StereoLevelFilter.h"
#include "audio/formats/ReadBack.h"
#include "audio/support/AudioTestSupport.h"
#include "pelmo/system/File.h"
#include "pelmo/system/Paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tonaro {
namespace {

enum class Kind { Ogg, M4r };

// The test signal of the audio tests (two tones, one per channel in
// stereo, and a sweep) at the rate and channels, levelled as the
// conversion job levels it for these formats.
std::vector<int16_t> levelled_signal(int channels, int rate, double seconds)
{
    const std::string wav = test::work_path("signal_" + std::to_string(channels) + "_" + std::to_string(rate)
        + "_" + std::to_string(getpid()) + ".wav");
    EXPECT_TRUE(test::sox_make_wav(wav, rate, channels, 16, seconds));
    std::vector<int16_t> pcm = test::sox_decode_s16(wav);
    std::filesystem::remove(wav);
    std::vector<uint8_t> bytes;
    for (int16_t s : pcm) {
        bytes.push_back(static_cast<uint8_t>(s & 0xff));
        bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xff));
    }
    Chunk chunk = Chunk::copy_of(bytes.data(), static_cast<uint32_t>(bytes.size()));
    chunk.set_format(channels, 16, rate);
    StereoLevelFilter filter;
    filter.measure(chunk);
    filter.set_gain(LevelFilter::gain_for_peak(filter.peak()));
    test::CollectingSink sink;
    connect(filter, &sink);
    filter.on_data(chunk);
    connect(filter, nullptr);
    return test::as_s16(sink.bytes);
}

// Pushes the PCM into the writer in chunks of 4410 frames (as a reader's
// would come), then finishes it.
template <typename Writer>
bool push_all(Writer& writer, const std::vector<int16_t>& pcm, int channels, int rate)
{
    const size_t per_chunk = 4410 * size_t(channels);
    for (size_t at = 0; at < pcm.size(); at += per_chunk) {
        const size_t n = std::min(per_chunk, pcm.size() - at);
        Chunk chunk = Chunk::copy_of(pcm.data() + at, static_cast<uint32_t>(n * 2));
        chunk.set_format(channels, 16, rate);
        writer.on_data(chunk);
    }
    return writer.finish();
}

bool write_file(Kind kind, const std::string& path, const std::vector<int16_t>& pcm, int channels, int rate)
{
    std::filesystem::remove(path);
    pelmo::File file;
    EXPECT_TRUE(file.create_new(pelmo::device_path(path))) << path;
    if (kind == Kind::Ogg) {
        OggVorbisWriter writer(std::move(file));
        return push_all(writer, pcm, channels, rate);
    }
    M4rWriter writer(std::move(file));
    return push_all(writer, pcm, channels, rate);
}

struct Case {
    const char* name;
    Kind kind;
    int channels;
    int rate;
    int written_rate; // the rate in the file
    double peak_db; // how far the decoded peak may be from three quarters
};

// Half a decibel at the rates of music; at telephone rates the codecs
// keep the peak within one decibel (Vorbis overshoots by 0.7 dB at 8 kHz).
const Case cases[] = {
    { "ogg mono 44100", Kind::Ogg, 1, 44100, 44100, 0.5 },
    { "ogg stereo 48000", Kind::Ogg, 2, 48000, 48000, 0.5 },
    { "ogg stereo 37800", Kind::Ogg, 2, 37800, 37800, 0.5 },
    { "ogg mono 22050", Kind::Ogg, 1, 22050, 22050, 0.5 },
    { "ogg stereo 8000", Kind::Ogg, 2, 8000, 8000, 1.0 },
    { "m4r mono 44100", Kind::M4r, 1, 44100, 44100, 0.5 },
    { "m4r stereo 44100", Kind::M4r, 2, 44100, 44100, 0.5 },
    { "m4r stereo 48000", Kind::M4r, 2, 48000, 48000, 0.5 },
    { "m4r mono 22050", Kind::M4r, 1, 22050, 22050, 0.5 },
    { "m4r mono 8000", Kind::M4r, 1, 8000, 8000, 1.0 },
    // Not an MPEG-4 audio rate: resampled to the next one up.
    { "m4r stereo 37800", Kind::M4r, 2, 37800, 44100, 0.5 },
};

TEST(RingToneWriters, IndependentToolsReadWhatWasWritten)
{
    const double seconds = 4.3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int16_t> pcm = levelled_signal(c.channels, c.rate, seconds);
        const int64_t frames = int64_t(pcm.size()) / c.channels;
        ASSERT_GT(frames, 0);
        const std::string path
            = test::work_path(std::string("written.") + (c.kind == Kind::Ogg ? "ogg" : "m4r"));
        ASSERT_TRUE(write_file(c.kind, path, pcm, c.channels, c.rate));

        std::map<std::string, std::string> fields = probe(path);
        EXPECT_EQ(fields["channels"], std::to_string(c.channels));
        EXPECT_EQ(fields["sample_rate"], std::to_string(c.written_rate));
        if (c.kind == Kind::Ogg) {
            EXPECT_EQ(fields["codec_name"], "vorbis");
            EXPECT_EQ(fields["format_name"], "ogg");
        } else {
            EXPECT_EQ(fields["codec_name"], "aac");
            EXPECT_EQ(fields["profile"], "LC");
            EXPECT_EQ(fields["format_name"], "mov,mp4,m4a,3gp,3g2,mj2");
            EXPECT_EQ(fields["TAG:major_brand"], "M4A ");
        }

        // The length that went in (at the file's rate): exactly for Ogg
        // Vorbis (its last granule position), within one frame (1024
        // samples) for AAC; and the peak at three quarters of full scale.
        const int64_t expected = frames * c.written_rate / c.rate;
        std::vector<std::vector<int16_t>> decodes { ffmpeg_decode(path) };
        if (c.kind == Kind::Ogg)
            decodes.push_back(oggdec_decode(path));
        for (const std::vector<int16_t>& decoded : decodes) {
            const int64_t decoded_frames = int64_t(decoded.size()) / c.channels;
            EXPECT_LE(std::llabs(decoded_frames - expected), c.kind == Kind::Ogg ? 0 : 1024)
                << decoded_frames << " frames for " << expected;
            EXPECT_NEAR(peak_db_from_target(decoded), 0.0, c.peak_db);
        }
    }
}

TEST(RingToneWriters, TheSamePcmGivesTheSameBytes)
{
    const std::vector<int16_t> pcm = levelled_signal(2, 44100, 2.0);
    for (Kind kind : { Kind::Ogg, Kind::M4r }) {
        const std::string a = test::work_path("same_a"), b = test::work_path("same_b");
        ASSERT_TRUE(write_file(kind, a, pcm, 2, 44100));
        ASSERT_TRUE(write_file(kind, b, pcm, 2, 44100));
        const std::vector<uint8_t> bytes = test::read_bytes(a);
        EXPECT_GT(bytes.size(), 1000u);
        EXPECT_EQ(bytes, test::read_bytes(b));
    }
}

// With the file size limited (the signal ignored, so the write fails with
// EFBIG), neither writer calls a cut file finished.
TEST(RingToneWriters, AFailedWriteIsReported)
{
    const std::vector<int16_t> pcm = levelled_signal(2, 44100, 8.0);
    const std::string path = test::work_path("limited");
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit { 20000, 20000 };
        setrlimit(RLIMIT_FSIZE, &limit);
        for (Kind kind : { Kind::Ogg, Kind::M4r }) {
            if (write_file(kind, path, pcm, 2, 44100))
                _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The writers take mono or stereo 16-bit PCM of one format: anything else
// fails the file rather than writing noise into it.
TEST(RingToneWriters, AChunkTheyCannotWriteFailsTheFile)
{
    struct Wrong {
        const char* name;
        Chunk first;
        Chunk second;
    };
    auto chunk = [](int channels, int bits, int rate) {
        std::vector<uint8_t> zeros(size_t(channels) * 1000 * size_t(bits / 8));
        Chunk c = Chunk::copy_of(zeros.data(), static_cast<uint32_t>(zeros.size()));
        c.set_format(channels, bits, rate);
        return c;
    };
    const Wrong wrongs[] = {
        { "three channels", chunk(3, 16, 44100), Chunk() },
        { "8-bit", chunk(2, 8, 44100), Chunk() },
        { "the channels change", chunk(2, 16, 44100), chunk(1, 16, 44100) },
        { "the rate changes", chunk(2, 16, 44100), chunk(2, 16, 48000) },
    };
    for (const Wrong& w : wrongs) {
        SCOPED_TRACE(w.name);
        for (Kind kind : { Kind::Ogg, Kind::M4r }) {
            const std::string path = test::work_path("wrong");
            std::filesystem::remove(path);
            pelmo::File file;
            ASSERT_TRUE(file.create_new(pelmo::device_path(path)));
            bool finished;
            if (kind == Kind::Ogg) {
                OggVorbisWriter writer(std::move(file));
                writer.on_data(w.first);
                writer.on_data(w.second);
                EXPECT_FALSE(writer.ok());
                finished = writer.finish();
            } else {
                M4rWriter writer(std::move(file));
                writer.on_data(w.first);
                writer.on_data(w.second);
                EXPECT_FALSE(writer.ok());
                finished = writer.finish();
            }
            EXPECT_FALSE(finished);
        }
    }
}

TEST(RingToneWriters, NothingPushedLeavesAnEmptyFile)
{
    for (Kind kind : { Kind::Ogg, Kind::M4r }) {
        const std::string path = test::work_path("empty");
        EXPECT_TRUE(write_file(kind, path, {}, 2, 44100));
        EXPECT_EQ(std::filesystem::file_size(path), 0u);
    }
}

TEST(RingToneWriters, NotOpenFileFails)
{
    OggVorbisWriter ogg { pelmo::File() };
    EXPECT_FALSE(ogg.ok());
    EXPECT_FALSE(ogg.finish());
    M4rWriter m4r { pelmo::File() };
    EXPECT_FALSE(m4r.ok());
    EXPECT_FALSE(m4r.finish());
}

// The engine reads Ogg Vorbis with Tremor and writes it with libvorbis,
// two libraries with functions of the same names: in one process, each
// must still reach its own. Written, read back by the engine's reader,
// written again from what it read.
TEST(OggVorbisWriter, TheEnginesReaderAndTheWriterLiveInOneProcess)
{
    const std::vector<int16_t> pcm = levelled_signal(2, 44100, 3.0);
    const std::string first = test::work_path("first.ogg");
    ASSERT_TRUE(write_file(Kind::Ogg, first, pcm, 2, 44100));

    std::unique_ptr<MediaFile> media = open_media(pelmo::device_path(first));
    ASSERT_TRUE(media);
    EXPECT_EQ(media->type_name(), u"Vorbis");
    Chunk format;
    const std::vector<int16_t> read_back = test::as_s16(test::drain(media->source(), 4096, &format));
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(read_back.size(), pcm.size());
    EXPECT_NEAR(peak_db_from_target(read_back), 0.0, 0.5);

    const std::string second = test::work_path("second.ogg");
    ASSERT_TRUE(write_file(Kind::Ogg, second, read_back, 2, 44100));
    EXPECT_EQ(oggdec_decode(second).size(), pcm.size());
}

}
}
