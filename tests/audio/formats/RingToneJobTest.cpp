// The ring-tone job that the program and tonaro-cli share: each format
// made from a marked range and read back by independent tools, the MP3
// the very bytes the conversion job writes by path, a link planted at the
// hidden file's name never followed, and a failure that keeps its reason.

#include "audio/RingToneJob.h"
#include "audio/ConversionJob.h"
#include "audio/MediaFile.h"
#include "audio/formats/ReadBack.h"
#include "audio/support/AudioTestSupport.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace tonaro {
namespace {

namespace fs = std::filesystem;

struct Made {
    bool published { false };
    RingToneProblem problem { RingToneProblem::None };
};

// Runs the job to its end on its own thread and publishes it.
Made run_job(RingToneJob& job, bool replace = false)
{
    EXPECT_TRUE(job.start());
    job.join();
    Made made;
    made.published = job.publish(replace);
    made.problem = job.problem();
    return made;
}

std::string fresh_folder(const std::string& name)
{
    const std::string folder = test::work_path(name + "_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

TEST(RingToneJob, EachFormatIsReadBackAsTheLevelledRange)
{
    const std::string folder = fresh_folder("job_formats");
    const std::string source = folder + "/stereo.wav";
    ASSERT_TRUE(test::sox_make_wav(source, 44100, 2, 16, 6.0));
    struct Case {
        RingToneFormat format;
        const char* codec;
        const char* channels;
    };
    const Case cases[] = {
        { RingToneFormat::MP3, "mp3", "1" },
        { RingToneFormat::OggVorbis, "vorbis", "2" },
        { RingToneFormat::M4R, "aac", "2" },
    };
    for (const Case& c : cases) {
        const std::string target = folder + "/ring." + pelmo::to_utf8(ring_tone_extension(c.format));
        SCOPED_TRACE(target);
        auto media = open_media(test::u16(source));
        ASSERT_TRUE(media);
        const int32_t start = seconds_to_units(media->control(), 1.0);
        const int32_t finish = seconds_to_units(media->control(), 4.5);
        RingToneJob job(std::move(media), test::u16(target), start, finish, c.format);
        EXPECT_DOUBLE_EQ(job.seconds(), 3.5);
        const Made made = run_job(job);
        ASSERT_TRUE(made.published);
        const auto fields = probe(target);
        EXPECT_EQ(fields.at("codec_name"), c.codec);
        EXPECT_EQ(fields.at("channels"), c.channels);
        if (c.format == RingToneFormat::M4R) {
            EXPECT_EQ(fields.at("TAG:major_brand"), "M4A ");
        }
        if (c.format == RingToneFormat::MP3)
            continue; // its level and length are the conversion job's own tests
        const int channels = 2;
        std::vector<std::vector<int16_t>> decodes { ffmpeg_decode(target) };
        if (c.format == RingToneFormat::OggVorbis)
            decodes.push_back(oggdec_decode(target));
        for (const auto& pcm : decodes) {
            // The range within one frame (1024 AAC samples at most).
            EXPECT_NEAR(double(pcm.size()) / channels, 3.5 * 44100, 1024);
            // AAC at 128 kbit/s overshoots the levelled peak on this
            // stretch of the sweep by about 1.4 dB; Vorbis stays within 0.5.
            EXPECT_NEAR(peak_db_from_target(pcm), 0.0, c.format == RingToneFormat::M4R ? 1.5 : 0.5);
        }
    }
}

TEST(RingToneJob, TheMp3IsTheConversionJobsFileByteForByte)
{
    const std::string folder = fresh_folder("job_mp3");
    const std::string source = folder + "/song.wav";
    ASSERT_TRUE(test::sox_make_wav(source, 44100, 2, 16, 4.0));
    auto media = open_media(test::u16(source));
    ASSERT_TRUE(media);
    const int32_t start = seconds_to_units(media->control(), 0.5);
    const int32_t finish = seconds_to_units(media->control(), 3.0);
    const std::string by_path = folder + "/by_path.mp3";
    {
        ConversionJob job(media.get(), test::u16(by_path), start, finish,
            ConversionJob::output_bitrate(media.get()));
        job.set_fade_out(1.0);
        ASSERT_EQ(job.run({}), ConversionResult::Made);
    }
    const std::string by_job = folder + "/by_job.mp3";
    RingToneJob job(test::u16(source), test::u16(by_job), start, finish);
    job.set_fade_out(1.0);
    ASSERT_TRUE(run_job(job).published);
    EXPECT_EQ(test::read_bytes(by_job), test::read_bytes(by_path));
}

TEST(RingToneJob, ALinkPlantedAtTheHiddenFilesNameIsNeverFollowed)
{
    const std::string folder = fresh_folder("job_planted");
    const std::string source = folder + "/song.wav";
    ASSERT_TRUE(test::sox_make_wav(source, 44100, 1, 16, 2.0));
    const std::string victim = folder + "/victim.txt";
    std::ofstream(victim) << "precious";
    for (RingToneFormat format : ring_tone_formats) {
        const std::string target = folder + "/ring." + pelmo::to_utf8(ring_tone_extension(format));
        SCOPED_TRACE(target);
        auto media = open_media(test::u16(source));
        ASSERT_TRUE(media);
        const int32_t finish = seconds_to_units(media->control(), 1.5);
        RingToneJob job(std::move(media), test::u16(target), 0, finish, format);
        bool planted = false;
        // Between the hidden file's creation and the first byte written,
        // another process swaps it for a link to the victim.
        job.set_created_notice([&](const std::u16string& partial) {
            const std::string host = pelmo::host_path(partial);
            planted = ::unlink(host.c_str()) == 0 && ::symlink(victim.c_str(), host.c_str()) == 0;
        });
        run_job(job);
        EXPECT_TRUE(planted);
        std::ifstream in(victim);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text, "precious") << "the writer went through the planted link";
        // Whatever took the target's name, it is not a way to the victim.
        if (fs::is_symlink(target))
            fs::remove(target);
        fs::remove(target);
    }
}

TEST(RingToneJob, FailuresKeepTheirStepAndReason)
{
    const std::string folder = fresh_folder("job_failures");
    {
        RingToneJob job(test::u16(folder + "/missing.wav"), test::u16(folder + "/ring.mp3"), 0, 1000);
        EXPECT_FALSE(job.has_media());
        EXPECT_FALSE(run_job(job).published);
        EXPECT_EQ(job.problem(), RingToneProblem::SourceUnreadable);
        EXPECT_EQ(job.failure().error, ENOENT);
        EXPECT_TRUE(job.failure().is_missing());
    }
    const std::string source = folder + "/song.wav";
    ASSERT_TRUE(test::sox_make_wav(source, 8000, 1, 16, 1.0));
    {
        // A folder that does not exist cannot hold the hidden file.
        RingToneJob job(test::u16(source), test::u16(folder + "/nowhere/ring.mp3"), 0, 8000);
        EXPECT_FALSE(run_job(job).published);
        EXPECT_EQ(job.problem(), RingToneProblem::CannotCreate);
        EXPECT_EQ(job.failure().error, ENOENT);
    }
    {
        std::ofstream(folder + "/taken.mp3") << "kept";
        RingToneJob job(test::u16(source), test::u16(folder + "/taken.mp3"), 0, 8000);
        const Made made = run_job(job);
        EXPECT_FALSE(made.published);
        EXPECT_EQ(made.problem, RingToneProblem::TargetExists);
        // Another name in the folder takes the finished file.
        job.set_target(test::u16(folder + "/free.mp3"));
        EXPECT_TRUE(job.publish(false));
        EXPECT_TRUE(fs::exists(folder + "/free.mp3"));
    }
}

}
}
