// The first pass measured in parts side by side: the very peak (value and
// form of the fraction) of one pass, for every format that allows it,
// with the loudest frame right at a part boundary on either side of it,
// and the same ring tone byte for byte. Sources are made by sox and lame.

#include "audio/LevelScan.h"
#include "EncodeTestSupport.h"
#include "audio/ConversionJob.h"
#include "audio/MediaFile.h"
#include "audio/MonoLevelFilter.h"
#include "pelmo/system/Paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace tonaro {
namespace {

// A source made by a shell command writing to OUT, shared by the tests of
// this program and made once (each appears whole, by a rename).
std::string source(const std::string& name, const std::string& command)
{
    const std::string path = test::shared_folder("level_scan") + "/" + name;
    if (test::file_exists(path))
        return path;
    const std::string temporary
        = path + "." + std::to_string(getpid()) + "." + name.substr(name.rfind('.') + 1);
    std::string line = command;
    for (size_t at; (at = line.find("OUT")) != std::string::npos;)
        line.replace(at, 3, "'" + temporary + "'");
    int status = 0;
    test::run_command(line + " 2>&1", &status);
    EXPECT_EQ(status, 0) << line;
    std::rename(temporary.c_str(), path.c_str());
    return path;
}

// 24 s of a changing signal, loud moments scattered through it.
const char* const signal = "synth 24 pluck 220 pluck 330 tremolo 0.7 60 vol 0.4 synth 24 pinknoise mix";

std::string wav_source(const std::string& name, const std::string& format)
{
    return source(name, "sox -R -D -n " + format + " OUT " + signal);
}

std::string mp3_source(const std::string& name, const std::string& format, const std::string& lame)
{
    const std::string wav = wav_source(name + ".wav", format);
    return source(name, "lame --quiet " + lame + " '" + wav + "' OUT");
}

std::string encoded_source(const std::string& name, const std::string& format, const std::string& encode)
{
    const std::string wav = wav_source(name + ".wav", format);
    std::string command = encode;
    command.replace(command.find("IN"), 2, "'" + wav + "'");
    return source(name, command);
}

std::unique_ptr<MediaFile> open(const std::string& path)
{
    std::unique_ptr<MediaFile> media = open_media(pelmo::device_path(path));
    EXPECT_TRUE(media) << path;
    return media;
}

struct Scan {
    std::optional<LevelFraction> peak;
    int parts_used { 0 };
    bool measured_again { false };
};

Scan scan(MediaFile& media, int32_t start, int32_t finish, int parts, const ConversionHooks& hooks = {},
    LevelMode mode = LevelMode::MonoMix)
{
    LevelScan level(media, start, finish);
    level.set_parts(parts);
    level.set_mode(mode);
    Scan result;
    result.peak = level.run(hooks);
    result.parts_used = level.parts_used();
    result.measured_again = level.measured_again();
    return result;
}

void expect_same(const LevelFraction& a, const LevelFraction& b)
{
    EXPECT_EQ(a.numerator, b.numerator);
    EXPECT_EQ(a.denominator, b.denominator);
}

struct Source {
    const char* name;
    std::string path;
    bool splits; // the format allows another media to take over
};

std::vector<Source> sources()
{
    return {
        { "mp3 cbr stereo", mp3_source("cbr.mp3", "-r 44100 -c 2 -b 16", "-b 128"), true },
        { "mp3 vbr stereo", mp3_source("vbr.mp3", "-r 44100 -c 2 -b 16", "-V 2"), true },
        { "mp3 mpeg-2 vbr mono", mp3_source("mpeg2.mp3", "-r 22050 -c 1 -b 16", "-V 4 -m m"), true },
        { "mp3 mpeg-2.5 stereo", mp3_source("mpeg25.mp3", "-r 11025 -c 2 -b 16", "-b 32"), true },
        { "pcm 16-bit stereo", wav_source("s16.wav", "-r 44100 -c 2 -b 16"), true },
        { "pcm 8-bit mono", wav_source("u8.wav", "-r 11025 -c 1 -b 8"), true },
        { "adpcm stereo", wav_source("adpcm.wav", "-r 22050 -c 2 -e ms-adpcm"), true },
        { "gsm", wav_source("gsm.wav", "-r 8000 -c 1 -e gsm-full-rate"), false },
        { "flac 24-bit stereo",
            encoded_source("s24.flac", "-r 48000 -c 2 -b 24", "flac --silent --force -o OUT IN"), true },
        { "opus stereo", encoded_source("stereo.opus", "-r 48000 -c 2 -b 16", "opusenc --quiet IN OUT"),
            false },
    };
}

TEST(LevelScan, PartsSideBySideFindThePeakOfOnePass)
{
    for (const Source& s : sources()) {
        SCOPED_TRACE(s.name);
        std::unique_ptr<MediaFile> media = open(s.path);
        ASSERT_TRUE(media);
        MediaControl& control = media->control();
        // Ragged ends: from 0.37 s to half a second before the end.
        const int32_t start = seconds_to_units(control, 0.37);
        const int32_t finish = control.size() - seconds_to_units(control, 0.5);
        // The loudest mono frame (MP3 ring tones) and the loudest sample of
        // any channel (Ogg Vorbis and M4R ring tones).
        for (LevelMode mode : { LevelMode::MonoMix, LevelMode::KeepChannels }) {
            SCOPED_TRACE(mode == LevelMode::MonoMix ? "mono mix" : "keeping the channels");
            const Scan one = scan(*media, start, finish, 1, {}, mode);
            ASSERT_TRUE(one.peak);
            ASSERT_NE(one.peak->denominator, 0);
            for (int parts : { 2, 3, 5 }) {
                SCOPED_TRACE(parts);
                const Scan split = scan(*media, start, finish, parts, {}, mode);
                ASSERT_TRUE(split.peak);
                EXPECT_EQ(split.parts_used, s.splits ? parts : 1);
                EXPECT_FALSE(split.measured_again);
                expect_same(*split.peak, *one.peak);
            }
        }
    }
}

// The same source measured both ways: a stereo source's loudest sample is
// never quieter than its loudest mono frame, and for a mono source the two
// are the very same fraction.
TEST(LevelScan, TheLoudestSampleOfAnyChannelAgainstTheLoudestMonoFrame)
{
    for (const Source& s : sources()) {
        SCOPED_TRACE(s.name);
        std::unique_ptr<MediaFile> media = open(s.path);
        ASSERT_TRUE(media);
        const int32_t size = media->control().size();
        const Scan mono = scan(*media, 0, size, 1, {}, LevelMode::MonoMix);
        const Scan channels = scan(*media, 0, size, 1, {}, LevelMode::KeepChannels);
        ASSERT_TRUE(mono.peak && channels.peak);
        EXPECT_FALSE(LevelFilter::greater(*mono.peak, *channels.peak));
        if (media->control().channels() == 1)
            expect_same(*mono.peak, *channels.peak);
    }
}

// Two clicks of the same level, +32767 in the frame right before the part
// boundary and -32768 in the frame right on it: one pass keeps the first
// (65534 / 65534); parts side by side must too. Alone, the second click is
// the first frame of the second part.
TEST(LevelScan, TheLoudestFrameRightAtAPartBoundary)
{
    const std::string quiet
        = source("quiet.wav", "sox -R -D -n -r 44100 -c 2 -b 16 OUT synth 20 pinknoise vol 0.05");
    const std::vector<uint8_t> bytes = test::read_file_bytes(quiet);
    std::unique_ptr<MediaFile> probe = open(quiet);
    ASSERT_TRUE(probe);
    const int32_t size = probe->control().size();
    const int32_t data_start = int32_t(bytes.size()) - size;
    const int32_t boundary = LevelScan::split_points(0, size, 2)[0] / 4 * 4; // whole frames of 4 bytes
    auto put_frame = [](std::vector<uint8_t>& b, size_t at, int16_t v) {
        for (int i = 0; i < 4; i += 2) {
            b[at + i] = uint8_t(v & 0xFF);
            b[at + i + 1] = uint8_t((v >> 8) & 0xFF);
        }
    };
    struct Case {
        const char* name;
        bool before;
        bool on;
        LevelFraction expected;
    } cases[] = {
        { "equal clicks on both sides", true, true, { 65534, 65534 } },
        { "the click on the boundary alone", false, true, { -65536, -65536 } },
        { "the click before the boundary alone", true, false, { 65534, 65534 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> clicked = bytes;
        if (c.before)
            put_frame(clicked, size_t(data_start + boundary - 4), 32767);
        if (c.on)
            put_frame(clicked, size_t(data_start + boundary), -32768);
        const std::string path = test::scratch_folder("boundary") + "/clicked.wav";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(clicked.data(), 1, clicked.size(), f);
        std::fclose(f);
        std::unique_ptr<MediaFile> media = open(path);
        ASSERT_TRUE(media);
        const Scan one = scan(*media, 0, size, 1);
        const Scan split = scan(*media, 0, size, 2);
        ASSERT_TRUE(one.peak && split.peak);
        EXPECT_EQ(split.parts_used, 2);
        EXPECT_FALSE(split.measured_again);
        expect_same(*one.peak, c.expected);
        expect_same(*split.peak, c.expected);
    }
}

// MP3: the frame that holds the loudest mono frame is made the first frame
// of the second part (right behind its lead-in), then the last frame of
// the first part.
TEST(LevelScan, TheLoudestMp3FrameRightAtAPartBoundary)
{
    // Quiet noise with a short loud tone 8 s into its 20 s.
    const std::string wav = source("burst.wav",
        "sox -R -D -n -r 44100 -c 2 -b 16 OUT.noise.wav synth 20 pinknoise vol 0.1 && "
        "sox -R -D -n -r 44100 -c 2 -b 16 OUT.burst.wav synth 0.2 sine 880 vol 0.8 pad 8 11.8 && "
        "sox -D -m OUT.noise.wav OUT.burst.wav OUT && rm -f OUT.noise.wav OUT.burst.wav");
    const std::string path = source("burst.mp3", "lame --quiet -V 3 '" + wav + "' OUT");
    std::unique_ptr<MediaFile> media = open(path);
    ASSERT_TRUE(media);
    MediaControl& control = media->control();

    // Frame by frame, the offset of the first frame holding the loudest level.
    // Pulled from a media of its own: the scans below push through theirs,
    // and a chain is driven in one of the two ways only.
    std::unique_ptr<MediaFile> frames = open(path);
    ASSERT_TRUE(frames);
    LevelFraction loudest;
    int32_t loudest_at = -1;
    for (;;) {
        const int32_t at = frames->control().position();
        Chunk frame = frames->source().read(1 << 20);
        if (frame.empty())
            break;
        MonoLevelFilter level;
        level.on_data(frame);
        if (level.peak().denominator != 0
            && (loudest.denominator == 0 || MonoLevelFilter::greater(level.peak(), loudest))) {
            loudest = level.peak();
            loudest_at = at;
        }
    }
    ASSERT_GT(loudest_at, control.size() / 4);
    ASSERT_LT(loudest_at, control.size() / 2);

    // [0, 2 × offset): the boundary is the frame's own offset; one byte
    // further, and the frame starts before the boundary.
    for (const int32_t boundary : { loudest_at, loudest_at + 1 }) {
        SCOPED_TRACE(
            boundary == loudest_at ? "first frame of the second part" : "last frame of the first part");
        const int32_t finish = 2 * boundary;
        ASSERT_EQ(LevelScan::split_points(0, finish, 2)[0], boundary);
        const Scan one = scan(*media, 0, finish, 1);
        const Scan split = scan(*media, 0, finish, 2);
        ASSERT_TRUE(one.peak && split.peak);
        EXPECT_EQ(split.parts_used, 2);
        EXPECT_FALSE(split.measured_again);
        expect_same(*one.peak, loudest);
        expect_same(*split.peak, loudest);
    }
}

TEST(LevelScan, WithoutWholeFramesAroundABoundaryTheRangeIsMeasuredAgain)
{
    // MPEG-2.5 at 12000 Hz: libmad's output rates leave it out, so no frame
    // ever decodes and no take-over can be confirmed.
    const std::string path = source("r12000.mp3",
        "sox -R -n -r 12000 -c 1 -b 16 -t wav - synth 30 sine 300 | "
        "lame --quiet -b 24 -m m - OUT");
    std::unique_ptr<MediaFile> media = open(path);
    ASSERT_TRUE(media);
    const Scan split = scan(*media, 0, media->control().size(), 2);
    ASSERT_TRUE(split.peak);
    EXPECT_EQ(split.parts_used, 2);
    EXPECT_TRUE(split.measured_again);
    EXPECT_EQ(split.peak->denominator, 0);
}

TEST(LevelScan, StopsWhenAsked)
{
    std::unique_ptr<MediaFile> media = open(sources()[1].path);
    ASSERT_TRUE(media);
    std::atomic<int> polls { 0 };
    ConversionHooks hooks;
    hooks.stop_requested = [&] { return ++polls > 6; };
    std::atomic<double> progress { 0 };
    hooks.progress = &progress;
    EXPECT_FALSE(scan(*media, 0, media->control().size(), 2, hooks).peak);

    // Unstopped, the progress of all parts together ends at 1.
    const Scan whole = scan(*media, 0, media->control().size(), 2, { {}, &progress, {} });
    EXPECT_TRUE(whole.peak);
    EXPECT_EQ(progress.load(), 1.0);
}

TEST(LevelScan, PartsByLengthAndCores)
{
    EXPECT_EQ(LevelScan::automatic_parts(10, 2), 1);
    EXPECT_EQ(LevelScan::automatic_parts(19.9, 2), 1);
    EXPECT_EQ(LevelScan::automatic_parts(20, 2), 2);
    EXPECT_EQ(LevelScan::automatic_parts(300, 2), 2);
    EXPECT_EQ(LevelScan::automatic_parts(300, 1), 1);
    EXPECT_EQ(LevelScan::automatic_parts(35, 4), 3);
    EXPECT_EQ(LevelScan::automatic_parts(3000, 64), LevelScan::max_parts);
    EXPECT_EQ(LevelScan::automatic_parts(0, 4), 1);
    EXPECT_GE(LevelScan::usable_cores(), 1);
    EXPECT_EQ(LevelScan::split_points(100, 400, 3), (std::vector<int64_t> { 200, 300 }));
}

// The ring tone itself, whatever the parts: the same bytes.
TEST(LevelScan, TheRingToneIsTheSameByteForByte)
{
    for (const Source& s : sources()) {
        if (!s.splits)
            continue;
        SCOPED_TRACE(s.name);
        std::vector<uint8_t> files[3];
        for (int parts = 1; parts <= 3; ++parts) {
            std::unique_ptr<MediaFile> media = open(s.path);
            ASSERT_TRUE(media);
            const std::string out = test::scratch_folder("same_bytes") + "/" + std::to_string(parts) + ".mp3";
            MediaControl& control = media->control();
            ConversionJob job(media.get(), pelmo::device_path(out), seconds_to_units(control, 1.1),
                seconds_to_units(control, 13.6), ConversionJob::output_bitrate(media.get()));
            job.set_first_pass_parts(parts);
            ASSERT_EQ(job.run({}), ConversionResult::Made);
            EXPECT_EQ(job.first_pass_parts(), parts);
            files[parts - 1] = test::read_file_bytes(out);
        }
        EXPECT_GT(files[0].size(), 10000u);
        EXPECT_TRUE(files[0] == files[1]);
        EXPECT_TRUE(files[0] == files[2]);
    }
}

}
}
