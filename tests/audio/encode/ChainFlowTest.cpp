// The flow status a push-mode chain passes back to the reader that pumps
// it: a chunk refused at the end of the chain (a failed write) stops the
// pump at that very chunk, and the conversion job fails without reading
// on. And a source that ends before the range does: the job fails, saying
// where it ended, whichever pass meets the shorter file.

#include "EncodeTestSupport.h"
#include "audio/ConversionJob.h"
#include "audio/EncoderMP3.h"
#include "audio/MediaFile.h"
#include "audio/MonoLevelFilter.h"
#include "audio/RangePump.h"
#include "pelmo/system/Paths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tonaro {
namespace {

// Takes `accepted` chunks, then refuses every one, counting them all.
class RefusingSink : public DataSink {
public:
    explicit RefusingSink(int accepted)
        : m_accepted(accepted)
    {
    }
    Flow on_data(const Chunk&) override { return ++calls > m_accepted ? Flow::Error : Flow::Ok; }
    int calls { 0 };

private:
    int m_accepted;
};

// A tone of `seconds` at 44100 Hz, stereo, made by sox once for all tests.
std::string source_wav(const std::string& name, double seconds)
{
    const std::string path = test::shared_folder("chain_flow") + "/" + name;
    if (!test::file_exists(path)) {
        const std::string temporary = path + "." + std::to_string(getpid()) + ".wav";
        int status = 0;
        test::run_command("sox -D -n -r 44100 -c 2 -b 16 '" + temporary + "' synth " + std::to_string(seconds)
                + " sine 440 vol 0.3 2>&1",
            &status);
        EXPECT_EQ(status, 0);
        std::filesystem::rename(temporary, path);
    }
    return path;
}

std::unique_ptr<MediaFile> open(const std::string& path)
{
    std::unique_ptr<MediaFile> media = open_media(pelmo::device_path(path));
    EXPECT_TRUE(media) << path;
    return media;
}

TEST(ChainFlow, ARefusedChunkStopsThePumpAtThatChunk)
{
    std::unique_ptr<MediaFile> media = open(source_wav("ten.wav", 10));
    ASSERT_TRUE(media);
    MediaControl& control = media->control();
    // Straight behind the reader, and at the end of a levelling and
    // encoding chain whose nodes pass the answer on.
    for (bool through_encoder : { false, true }) {
        SCOPED_TRACE(through_encoder ? "reader, level filter, encoder, sink" : "reader, sink");
        control.seek(0);
        RefusingSink sink(2);
        MonoLevelFilter filter;
        EncoderMP3 encoder(64000);
        if (through_encoder) {
            connect(media->source(), &filter);
            connect(filter, &encoder);
            connect(encoder, &sink);
        } else {
            connect(media->source(), &sink);
        }
        EXPECT_FALSE(control.pump(control.size()));
        EXPECT_EQ(control.last_flow(), Flow::Error);
        EXPECT_EQ(sink.calls, 3) << "nothing is pushed after the refusal";
        const int64_t stopped_at = control.position();
        EXPECT_LT(stopped_at, control.size() / 4);

        // The range pump ends at the next refusal, not at the range's end.
        PumpHooks hooks;
        RangePump pump(&control, hooks);
        EXPECT_EQ(pump.run(0, control.size()), PumpEnd::Refused);
        EXPECT_EQ(sink.calls, 4);
        EXPECT_LT(control.position() - stopped_at, RangePump::block_units * 2);

        // A pump whose chain takes everything says Ok again.
        connect(media->source(), nullptr);
        EXPECT_TRUE(control.pump(1000));
        EXPECT_EQ(control.last_flow(), Flow::Ok);
    }
}

TEST(ChainFlow, AFailedWriteEndsTheJobWithoutReadingOn)
{
    std::unique_ptr<MediaFile> media = open(source_wav("sixty.wav", 60));
    ASSERT_TRUE(media);
    const std::string folder = test::scratch_folder("chain_flow_write");
    // A file-size limit of 16 KiB (two seconds at 64 kbit/s) in a child,
    // SIGXFSZ ignored, so the write comes back short as on a full disk.
    pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit { 16384, 16384 };
        setrlimit(RLIMIT_FSIZE, &limit);
        MediaControl& control = media->control();
        int code = 0;
        for (bool ahead : { false, true }) {
            ConversionJob job(media.get(), pelmo::device_path(folder + "/out.mp3"), 0, control.size(), 64000);
            job.set_decode_ahead(ahead);
            job.set_first_pass_parts(1);
            if (job.run({}) != ConversionResult::WriteFailed)
                code |= ahead ? 2 : 1;
            // The second pass stopped within a few seconds of the failure,
            // far from the 60 s range's end (the queue ahead included).
            if (control.position() > control.size() / 6)
                code |= ahead ? 8 : 4;
        }
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1/2: no write failure (in step/ahead), 4/8: read on after it";
}

// The source shrinks between the two passes, through the job's own hook:
// the second pass meets the shorter file.
TEST(ChainFlow, ASourceThatEndsBeforeTheRangeFailsTheJob)
{
    struct Case {
        const char* name;
        const char* extension;
        bool decode_ahead;
        int parts;
    } cases[] = {
        { "WAV, in step", "wav", false, 1 },
        { "WAV, decoding ahead", "wav", true, 2 },
        { "MP3, in step", "mp3", false, 1 },
        { "MP3, decoding ahead", "mp3", true, 2 },
    };
    const std::string folder = test::scratch_folder("chain_flow_shrink");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = folder + "/source." + c.extension;
        std::filesystem::remove(source);
        if (std::string(c.extension) == "wav")
            std::filesystem::copy_file(source_wav("sixty.wav", 60), source);
        else
            ASSERT_EQ(std::system(
                          ("lame --quiet -b 128 '" + source_wav("sixty.wav", 60) + "' '" + source + "'")
                              .c_str()),
                0);
        std::unique_ptr<MediaFile> media = open(source);
        ASSERT_TRUE(media);
        MediaControl& control = media->control();
        // The range 1 s .. 50 s; the file is cut at 20.5 s.
        const int64_t start = seconds_to_units(control, 1);
        const int64_t finish = seconds_to_units(control, 50);
        const auto cut = uint64_t(double(std::filesystem::file_size(source)) * (20.5 / 60));
        ConversionHooks hooks;
        hooks.second_pass_begins = [&] { std::filesystem::resize_file(source, cut); };
        const std::string output = folder + "/out.mp3";
        ConversionJob job(media.get(), pelmo::device_path(output), start, finish, 64000);
        job.set_decode_ahead(c.decode_ahead);
        job.set_first_pass_parts(c.parts);
        EXPECT_EQ(job.run(hooks), ConversionResult::SourceEnded);
        // Where the reader stood when it found the file shorter: at the cut
        // (both units are bytes here), or for MP3 within its read window
        // (10000 bytes) of it.
        EXPECT_LE(job.source_ended_at(), int64_t(cut));
        EXPECT_GE(job.source_ended_at(), int64_t(cut) - 12000);
        EXPECT_NEAR(job.source_ended_seconds(), 20.5, 2.0);
        const int whole = int(job.source_ended_seconds());
        EXPECT_EQ(job.source_ended_clock(), "0:" + std::to_string(whole));

        // Cut before the first pass: it fails there, and no file is made.
        std::filesystem::remove(output);
        std::unique_ptr<MediaFile> again = open(source);
        ASSERT_TRUE(again);
        ConversionJob early(again.get(), pelmo::device_path(output), start, finish, 64000);
        early.set_first_pass_parts(c.parts);
        std::filesystem::resize_file(source, cut / 2);
        EXPECT_EQ(early.run({}), ConversionResult::SourceEnded);
        EXPECT_LE(early.source_ended_at(), int64_t(cut / 2));
        EXPECT_GE(early.source_ended_at(), int64_t(cut / 2) - 12000);
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

}
}
