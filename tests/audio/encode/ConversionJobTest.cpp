// The conversion job: the bitrate rule, both passes over real sources made
// by sox, the level that reaches the encoder, progress, stopping, and
// failures; the files it writes are checked with ffprobe and mpg123.

#include "audio/ConversionJob.h"
#include "EncodeTestSupport.h"
#include "audio/EncoderMP3.h"
#include "audio/FileWriterMP3.h"
#include "audio/MediaFile.h"
#include "audio/MonoLevelFilter.h"
#include "pelmo/system/Folders.h"
#include "pelmo/system/Paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tonaro {
namespace {

using test::CaptureSink;

// Sources made by sox (and lame) into a folder the tests share. Tests run
// as parallel processes, so the folder is never wiped and each file
// appears whole, by a rename. `command` writes the file named by its
// argument.
template <typename Command> std::string made_source(const std::string& name, Command command)
{
    std::string path = test::shared_folder("job_sources") + "/" + name;
    if (test::file_exists(path))
        return path;
    std::string temporary = path + "." + std::to_string(getpid()) + ".wav";
    int status = 0;
    test::run_command(command(temporary) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << name;
    std::rename(temporary.c_str(), path.c_str());
    return path;
}

std::string sox_source(const std::string& name, const std::string& options, const std::string& effects)
{
    return made_source(name,
        [&](const std::string& out) { return "sox -n " + options + " '" + out + "' " + effects; });
}

// 44100 Hz stereo: a quiet tone, a loud 20 ms burst from 1.50 s to 1.52 s,
// and the quiet tone again up to 2 s.
std::string burst_source()
{
    return made_source("burst.wav", [](const std::string& out) {
        const std::string part = "\"|sox -n -r 44100 -c 2 -p synth ";
        return "sox " + part + "1.5 sine 440 vol 0.1\" " + part + "0.02 sine 1000 vol 0.9\" " + part
            + "0.48 sine 440 vol 0.1\" -b 16 '" + out + "'";
    });
}

// An MP3 source: the sox tone encoded by lame at 128 kbit/s.
std::string lame_source(const std::string& name, const std::string& options, const std::string& effects)
{
    std::string wav = sox_source(name + ".wav", options, effects);
    std::string path = wav + ".mp3";
    if (test::file_exists(path))
        return path;
    std::string temporary = path + "." + std::to_string(getpid()) + ".mp3";
    int status = 0;
    test::run_command("lame --quiet -b 128 '" + wav + "' '" + temporary + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << name;
    std::rename(temporary.c_str(), path.c_str());
    return path;
}

std::unique_ptr<MediaFile> open(const std::string& path)
{
    std::unique_ptr<MediaFile> media = open_media(pelmo::device_path(path));
    EXPECT_TRUE(media) << path;
    return media;
}

// Seconds to units of this media, as every caller converts them.
int32_t units(MediaFile& media, double seconds) { return seconds_to_units(media.control(), seconds); }

struct Decoded {
    std::vector<int16_t> samples;
    int rate { 0 };
};

// The file as mpg123 decodes it (mono, without gapless trimming, so every
// sample of every frame is there).
Decoded decode(const std::string& mp3)
{
    Decoded d;
    test::run_command("mpg123 -q --no-gapless -s '" + mp3 + "' > '" + mp3 + ".raw' 2>/dev/null");
    d.samples = test::samples_of(test::read_file_bytes(mp3 + ".raw"));
    std::string rate
        = test::run_command("ffprobe -v error -show_entries stream=sample_rate -of csv=p=0 '" + mp3 + "'");
    d.rate = std::atoi(rate.c_str());
    return d;
}

int peak_of(const std::vector<int16_t>& samples)
{
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

ConversionResult convert(MediaFile* media, const std::string& out, int32_t start, int32_t finish,
    int32_t bitrate, const ConversionHooks& hooks = {}, bool decode_ahead = true, double fade_out = 0)
{
    ConversionJob job(media, pelmo::device_path(out), start, finish, bitrate);
    job.set_decode_ahead(decode_ahead);
    job.set_fade_out(fade_out);
    return job.run(hooks);
}

TEST(ConversionJob, OutputBitrateRule)
{
    struct Case {
        MediaType type;
        int channels, bitrate, rate, bits;
        int expected;
    } cases[] = {
        { MediaType::PCM, 2, 1411200, 44100, 16, 64000 },
        { MediaType::PCM, 1, 705600, 44100, 16, 64000 },
        { MediaType::PCM, 1, 352800, 22050, 16, 32000 },
        { MediaType::PCM, 2, 705600, 44100, 8, 32000 },
        { MediaType::GSM, 1, 13000, 8000, 16, 32000 },
        { MediaType::Vorbis, 2, 48000, 48000, 16, 64000 },
        { MediaType::MP3, 2, 128000, 44100, 16, 64000 },
        { MediaType::MP3, 2, 127999, 44100, 16, 32000 },
        { MediaType::MP3, 2, 96000, 44100, 16, 32000 },
        { MediaType::MP3, 1, 64001, 44100, 16, 64000 },
        { MediaType::MP3, 1, 64000, 44100, 16, 32000 },
        { MediaType::MP3, 1, 128000, 8000, 16, 64000 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConversionJob::output_bitrate(c.type, c.channels, c.bitrate, c.rate, c.bits), c.expected)
            << c.channels << " ch " << c.bitrate << " bit/s " << c.rate << " Hz " << c.bits << " bits";
    EXPECT_EQ(ConversionJob::output_bitrate(nullptr), 32000);

    std::unique_ptr<MediaFile> wav
        = open(sox_source("rule.wav", "-r 44100 -c 2 -b 16", "synth 0.2 sine 440"));
    EXPECT_EQ(ConversionJob::output_bitrate(wav.get()), 64000);
    std::unique_ptr<MediaFile> low
        = open(sox_source("rule8k.wav", "-r 8000 -c 1 -b 16", "synth 0.2 sine 440"));
    EXPECT_EQ(ConversionJob::output_bitrate(low.get()), 32000);
}

// The job's two passes with the encoder swapped for a sink that keeps the
// PCM: what the encoder would receive.
std::vector<int16_t> levelled_pcm(MediaFile& media, int32_t start, int32_t finish)
{
    MediaControl& control = media.control();
    MonoLevelFilter filter;
    connect(media.source(), &filter);
    control.seek(start);
    EXPECT_TRUE(run_pass(&control, start, finish, {}));
    filter.set_gain(MonoLevelFilter::gain_for_peak(filter.peak()));
    control.seek(start);
    media.reset();
    CaptureSink sink;
    connect(filter, &sink);
    EXPECT_TRUE(run_pass(&control, start, finish, {}));
    connect(media.source(), nullptr);
    return test::samples_of(sink.bytes);
}

TEST(ConversionJob, LoudestFrameReachesThreeQuartersOfFullScale)
{
    struct Case {
        const char* name;
        std::string path;
        int expected_peak; // of the PCM that reaches the encoder
    } cases[] = {
        { "half-scale mono", sox_source("half.wav", "-r 44100 -c 1 -b 16", "synth 3 sine 440 vol 0.5"),
            24576 },
        { "quiet stereo", sox_source("quiet.wav", "-r 44100 -c 2 -b 16", "synth 3 sine 300 sine 500 vol 0.2"),
            24576 },
        { "8-bit stereo", sox_source("eight.wav", "-r 22050 -c 2 -b 8", "synth 3 sine 440 vol 0.3"), 24576 },
        { "quiet mp3", lame_source("quietmp3", "-r 44100 -c 2 -b 16", "synth 3 sine 440 vol 0.25"), 24576 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MediaFile> media = open(c.path);
        ASSERT_TRUE(media);
        const int32_t start = units(*media, 0.5), finish = units(*media, 2.5);
        std::vector<int16_t> pcm = levelled_pcm(*media, start, finish);
        ASSERT_FALSE(pcm.empty());
        // Exactly three quarters: 24575 (of 32767) or -24576 (of -32768).
        int peak = peak_of(pcm);
        EXPECT_TRUE(peak == 24575 || peak == 24576) << peak;

        // The encoded file decodes to about the same peak (MP3 overshoots
        // by up to about 2 dB).
        std::string out = test::scratch_folder("level") + "/out.mp3";
        ASSERT_EQ(convert(media.get(), out, start, finish, 64000), ConversionResult::Made);
        int decoded = peak_of(decode(out).samples);
        double db = 20 * std::log10(decoded / 24576.0);
        EXPECT_GT(db, -1.0) << decoded;
        EXPECT_LT(db, 2.0) << decoded;
    }
}

TEST(ConversionJob, LoudSourceKeepsItsLevel)
{
    std::unique_ptr<MediaFile> media
        = open(sox_source("loud.wav", "-r 44100 -c 1 -b 16", "synth 2 sine 440 vol 0.9"));
    ASSERT_TRUE(media);
    std::vector<int16_t> pcm = levelled_pcm(*media, 0, media->control().size());
    EXPECT_NEAR(peak_of(pcm), 0.9 * 32767, 40);
}

TEST(ConversionJob, OppositePhaseStereoIsWrittenAsSilence)
{
    // Undithered (-D), so the inverted channel mirrors the other exactly.
    std::string path
        = sox_source("opposite.wav", "-D -r 44100 -c 2 -b 16", "synth 2 sine 440 vol 0.5 remix 1 1i");
    std::unique_ptr<MediaFile> media = open(path);
    ASSERT_TRUE(media);
    std::vector<int16_t> pcm = levelled_pcm(*media, 0, media->control().size());
    ASSERT_FALSE(pcm.empty());
    EXPECT_EQ(peak_of(pcm), 0);
    std::string out = test::scratch_folder("opposite") + "/out.mp3";
    ASSERT_EQ(convert(media.get(), out, 0, media->control().size(), 64000), ConversionResult::Made);
    EXPECT_LT(peak_of(decode(out).samples), 64);
}

TEST(ConversionJob, WritesMonoConstantBitrateFramesCoveringTheRange)
{
    struct Case {
        std::string path;
        double from, to;
        int bitrate;
        bool ends_in_burst; // the range's last 20 ms are far louder than the rest
    } cases[] = {
        { sox_source("range.wav", "-r 44100 -c 2 -b 16", "synth 8 pluck 220 vol 0.3"), 2.0, 7.5, 64000,
            false },
        { sox_source("range.wav", "-r 44100 -c 2 -b 16", "synth 8 pluck 220 vol 0.3"), 0.25, 1.0, 32000,
            false },
        { sox_source("range22.wav", "-r 22050 -c 1 -b 16", "synth 4 pluck 220 vol 0.3"), 1.0, 3.3, 32000,
            false },
        // 56448 samples: 49 whole frames of 1152, so the last one is still
        // pending in the encoder when the range ends.
        { burst_source(), 0.24, 1.52, 64000, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.path << " " << c.from << ".." << c.to << " at " << c.bitrate);
        std::unique_ptr<MediaFile> media = open(c.path);
        ASSERT_TRUE(media);
        std::string out = test::scratch_folder("range") + "/out.mp3";
        ASSERT_EQ(convert(media.get(), out, units(*media, c.from), units(*media, c.to), c.bitrate),
            ConversionResult::Made);

        std::string probe
            = test::run_command("ffprobe -v error -show_entries stream=codec_name,channels,bit_rate "
                                "-of default=nw=1 '"
                + out + "'");
        EXPECT_NE(probe.find("codec_name=mp3"), std::string::npos) << probe;
        EXPECT_NE(probe.find("channels=1"), std::string::npos) << probe;
        EXPECT_NE(probe.find("bit_rate=" + std::to_string(c.bitrate)), std::string::npos) << probe;
        // Layer III frames from the first byte to the last, all mono at the
        // bitrate, and no Xing/Info frame and no tag.
        std::vector<uint8_t> bytes = test::read_file_bytes(out);
        bool ok = false;
        std::vector<test::MpegFrame> frames = test::walk_mpeg_frames(bytes, &ok);
        ASSERT_TRUE(ok);
        for (const test::MpegFrame& f : frames) {
            ASSERT_EQ(f.channels, 1);
            ASSERT_EQ(f.bitrate, c.bitrate);
        }
        std::string first(bytes.begin(), bytes.begin() + frames[0].length);
        EXPECT_EQ(first.find("Xing"), std::string::npos);
        EXPECT_EQ(first.find("Info"), std::string::npos);

        // Duration: the range behind LAME's start delay (576 samples) and
        // the decoder's (529), so that its last sample is in the file; at
        // most the frame that pads the tail and one more.
        Decoded d = decode(out);
        ASSERT_GT(d.rate, 0);
        const double range = (c.to - c.from) * d.rate;
        const int frame = frames[0].samples;
        EXPECT_GE(double(d.samples.size()), range + 576 + 529) << d.samples.size();
        EXPECT_LE(double(d.samples.size()), range + 576 + frame + frame) << d.samples.size();
        if (c.ends_in_burst) {
            // The delays put the burst after the range's length in the
            // decoded file; only the quiet tone comes before it.
            ASSERT_EQ(d.rate, 44100);
            const size_t burst_end = size_t(range);
            ASSERT_GE(d.samples.size(), burst_end);
            const std::vector<int16_t> before(d.samples.begin(), d.samples.begin() + long(burst_end) - 882);
            const std::vector<int16_t> after(d.samples.begin() + long(burst_end), d.samples.end());
            EXPECT_GT(peak_of(after), 16000);
            EXPECT_LT(peak_of(before), 8000);
        }
    }
}

TEST(ConversionJob, ProgressRunsTwiceFromZeroTowardsOne)
{
    std::unique_ptr<MediaFile> media
        = open(sox_source("long.wav", "-r 44100 -c 2 -b 16", "synth 6 sine 440 vol 0.3"));
    ASSERT_TRUE(media);
    std::atomic<double> progress { -1 };
    std::vector<double> seen[2];
    int pass = 0;
    ConversionHooks hooks;
    hooks.progress = &progress;
    // The stop request is polled once per block, right after progress was stored.
    hooks.stop_requested = [&] {
        if (progress.load() >= 0)
            seen[pass].push_back(progress.load());
        return false;
    };
    hooks.second_pass_begins = [&] {
        ++pass;
        progress.store(-1);
    };
    std::string out = test::scratch_folder("progress") + "/out.mp3";
    ASSERT_EQ(convert(media.get(), out, 0, media->control().size(), 64000, hooks), ConversionResult::Made);
    EXPECT_EQ(pass, 1);
    for (const std::vector<double>& values : seen) {
        ASSERT_GT(values.size(), 10u); // 6 s of 176400 bytes in blocks of 5000
        EXPECT_EQ(values.front(), 0.0);
        EXPECT_GT(values.back(), 0.9);
        EXPECT_LT(values.back(), 1.0);
        for (size_t i = 1; i < values.size(); ++i)
            EXPECT_GT(values[i], values[i - 1]);
    }
}

TEST(ConversionJob, StopInEitherPassEndsTheJobAndTheCallerRemovesThePartialFile)
{
    std::unique_ptr<MediaFile> media
        = open(sox_source("long.wav", "-r 44100 -c 2 -b 16", "synth 6 sine 440 vol 0.3"));
    ASSERT_TRUE(media);
    for (bool decode_ahead : { true, false }) {
        for (int stop_pass : { 0, 1 }) {
            SCOPED_TRACE(testing::Message() << (stop_pass == 0 ? "first pass" : "second pass")
                                            << (decode_ahead ? ", decoding ahead" : ", in step"));
            std::string out = test::scratch_folder("stop") + "/out.mp3";
            int pass = 0, polls = 0;
            ConversionHooks hooks;
            hooks.second_pass_begins = [&] { ++pass; };
            hooks.stop_requested = [&] { return pass == stop_pass && ++polls > 20; };
            EXPECT_EQ(convert(media.get(), out, 0, media->control().size(), 64000, hooks, decode_ahead),
                ConversionResult::Stopped);
            EXPECT_EQ(polls, 21); // seen at the first poll after the request
            if (stop_pass == 0) {
                EXPECT_FALSE(test::file_exists(out)); // the first pass writes nothing
            }
            pelmo::delete_file(pelmo::device_path(out));
            EXPECT_FALSE(test::file_exists(out));
        }
    }
}

// Ranges of a stereo WAV and an MP3, for the tests that compare two ways of
// making the same file byte for byte.
struct RangeCase {
    const char* name;
    std::string path;
    double from, to;
};

std::vector<RangeCase> same_bytes_cases()
{
    return {
        { "stereo wav", sox_source("range.wav", "-r 44100 -c 2 -b 16", "synth 8 pluck 220 vol 0.3"), 0.3,
            7.9 },
        { "mp3", lame_source("quietmp3", "-r 44100 -c 2 -b 16", "synth 3 sine 440 vol 0.25"), 0.2, 2.9 },
    };
}

TEST(ConversionJob, DecodingAheadWritesTheSameBytes)
{
    std::vector<RangeCase> cases = same_bytes_cases();
    cases.push_back(
        { "8-bit wav", sox_source("eight.wav", "-r 22050 -c 2 -b 8", "synth 3 sine 440 vol 0.3"), 0, 3 });
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string folder = test::scratch_folder("identical");
        std::vector<uint8_t> files[2];
        for (int ahead = 0; ahead < 2; ++ahead) {
            std::unique_ptr<MediaFile> media = open(c.path);
            ASSERT_TRUE(media);
            std::string out = folder + (ahead ? "/ahead.mp3" : "/step.mp3");
            ASSERT_EQ(convert(media.get(), out, units(*media, c.from), units(*media, c.to), 64000, {},
                          ahead != 0),
                ConversionResult::Made);
            files[ahead] = test::read_file_bytes(out);
        }
        EXPECT_GT(files[0].size(), 1000u);
        EXPECT_TRUE(files[0] == files[1]);
    }
}

// A reader stuck on data it cannot step over: it neither moves nor ends.
class StuckReader : public MediaControl {
public:
    explicit StuckReader(bool pump_result)
        : m_pump_result(pump_result)
    {
        set_facts({ .channels = 2,
            .bits = 16,
            .rate = 44100,
            .bitrate = 1411200,
            .size = 100000,
            .units_per_second = 176400 });
    }
    bool is_open() override { return true; }
    bool is_end() override { return false; }
    int64_t position() override { return 4000; }
    void seek(int64_t) override { }
    bool pump(int64_t) override
    {
        ++pumps;
        return m_pump_result;
    }
    int pumps { 0 };

private:
    bool m_pump_result;
};

TEST(ConversionJob, PassEndsWhenTheReaderStopsMoving)
{
    for (bool pump_result : { true, false }) {
        StuckReader reader(pump_result);
        EXPECT_TRUE(run_pass(&reader, 0, 100000, {})) << pump_result;
        EXPECT_EQ(reader.pumps, 4) << pump_result;
    }
}

TEST(ConversionJob, NothingToConvertMakesNoFile)
{
    std::unique_ptr<MediaFile> media
        = open(sox_source("rule.wav", "-r 44100 -c 2 -b 16", "synth 0.2 sine 440"));
    std::string out = test::scratch_folder("nothing") + "/out.mp3";
    EXPECT_EQ(convert(nullptr, out, 0, 1000, 64000), ConversionResult::NothingToConvert);
    EXPECT_EQ(convert(media.get(), out, 5000, 5000, 64000), ConversionResult::NothingToConvert);
    EXPECT_EQ(convert(media.get(), out, 6000, 5000, 64000), ConversionResult::NothingToConvert);
    EXPECT_FALSE(test::file_exists(out));
}

TEST(ConversionJob, ReportsAWriteFailure)
{
    std::unique_ptr<MediaFile> media
        = open(sox_source("long.wav", "-r 44100 -c 2 -b 16", "synth 6 sine 440 vol 0.3"));
    ASSERT_TRUE(media);
    std::string folder = test::scratch_folder("write_failure");
    // A file-size limit far below the 48 kB the range needs; SIGXFSZ
    // ignored, so the write comes back short as on a full disk.
    pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit { 10000, 10000 };
        setrlimit(RLIMIT_FSIZE, &limit);
        for (bool ahead : { true, false }) {
            ConversionResult result
                = convert(media.get(), folder + "/out.mp3", 0, media->control().size(), 64000, {}, ahead);
            if (result != ConversionResult::WriteFailed)
                _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(convert(media.get(), folder + "/missing/out.mp3", 0, media->control().size(), 64000),
        ConversionResult::WriteFailed);
}

// Root mean square of `count` samples from `from` (0 outside the file).
double rms(const std::vector<int16_t>& samples, long from, long count)
{
    double sum = 0;
    for (long i = from; i < from + count; ++i) {
        const double x = i >= 0 && i < long(samples.size()) ? samples[size_t(i)] : 0;
        sum += x * x;
    }
    return std::sqrt(sum / double(count));
}

// LAME's start delay and the decoder's: where the range's first sample
// lies in mpg123's output (see WritesMonoConstantBitrateFramesCoveringTheRange).
constexpr long decoded_delay = 576 + 529;

TEST(ConversionJob, FadeOutLowersTheRangesLastSecondToSilence)
{
    // A steady tone, so that the level of each stretch shows the gain.
    const std::string path = sox_source("steady.wav", "-r 44100 -c 2 -b 16", "synth 6 sine 440 vol 0.3");
    for (bool decode_ahead : { true, false }) {
        SCOPED_TRACE(decode_ahead ? "decoding ahead" : "in step");
        std::string folder = test::scratch_folder("fade_out");
        Decoded plain, faded;
        for (double fade : { 0.0, 1.0 }) {
            std::unique_ptr<MediaFile> media = open(path);
            ASSERT_TRUE(media);
            std::string out = folder + (fade > 0 ? "/faded.mp3" : "/plain.mp3");
            ASSERT_EQ(convert(media.get(), out, units(*media, 0.5), units(*media, 5.0), 64000, {},
                          decode_ahead, fade),
                ConversionResult::Made);
            (fade > 0 ? faded : plain) = decode(out);
        }
        ASSERT_EQ(faded.rate, 44100);
        ASSERT_EQ(faded.samples.size(), plain.samples.size());
        const long range = long(4.5 * 44100), second = 44100, window = 4410;
        const long fade_start = decoded_delay + range - second, end = decoded_delay + range;

        // Before the fade the file keeps the level of the file without it
        // (the first pass measured the same peak).
        const double level = rms(plain.samples, decoded_delay + second, range - 2 * second);
        ASSERT_GT(level, 10000);
        EXPECT_NEAR(rms(faded.samples, decoded_delay + second, range - 2 * second) / level, 1.0, 0.01);
        EXPECT_NEAR(rms(faded.samples, fade_start - window, window) / level, 1.0, 0.02);

        // Inside it, each tenth of a second is quieter than the one before,
        // close to the straight line down; the last is far below the level.
        double previous = level;
        for (int k = 0; k < 10; ++k) {
            const double ratio = rms(faded.samples, fade_start + k * window, window) / level;
            const double line = 1.0 - (k + 0.5) / 10.0;
            EXPECT_NEAR(ratio, line, 0.05) << "tenth " << k;
            EXPECT_LT(ratio * level, previous) << "tenth " << k;
            previous = ratio * level;
        }
        EXPECT_LT(rms(faded.samples, end - window, window), 0.1 * level);
        EXPECT_LT(rms(faded.samples, end, 1152), 0.01 * level);
        // Without a fade the end is at full level.
        EXPECT_NEAR(rms(plain.samples, end - window, window) / level, 1.0, 0.02);
    }
}

TEST(ConversionJob, AFadeLongerThanTheRangeFadesAllOfIt)
{
    const std::string path = sox_source("steady.wav", "-r 44100 -c 2 -b 16", "synth 6 sine 440 vol 0.3");
    std::string folder = test::scratch_folder("fade_whole");
    Decoded plain, faded;
    for (double fade : { 0.0, 3.0 }) {
        std::unique_ptr<MediaFile> media = open(path);
        ASSERT_TRUE(media);
        std::string out = folder + (fade > 0 ? "/faded.mp3" : "/plain.mp3");
        ASSERT_EQ(convert(media.get(), out, units(*media, 1.0), units(*media, 1.5), 64000, {}, true, fade),
            ConversionResult::Made);
        (fade > 0 ? faded : plain) = decode(out);
    }
    // Half a second in five tenths: from about full level down to silence.
    const long window = 4410;
    const double level = rms(plain.samples, decoded_delay, 5 * window);
    ASSERT_GT(level, 10000);
    double previous = 2 * level;
    for (int k = 0; k < 5; ++k) {
        const double ratio = rms(faded.samples, decoded_delay + k * window, window) / level;
        EXPECT_NEAR(ratio, 1.0 - (k + 0.5) / 5.0, 0.05) << "tenth " << k;
        EXPECT_LT(ratio * level, previous) << "tenth " << k;
        previous = ratio * level;
    }
}

TEST(ConversionJob, WithoutAFadeTheEncoderTakesTheLevelledChunksAsTheyCome)
{
    // The file of a job without a fade (never told, or told 0) is the file
    // of the levelled chunks pushed straight into an encoder and writer:
    // nothing between them holds back, splits or changes a chunk.
    for (const RangeCase& c : same_bytes_cases()) {
        SCOPED_TRACE(c.name);
        std::string folder = test::scratch_folder("no_fade");
        // The reference: the two passes by hand, the second into a capture,
        // then the captured chunks into the encoder in their order.
        std::vector<uint8_t> reference;
        {
            std::unique_ptr<MediaFile> media = open(c.path);
            ASSERT_TRUE(media);
            const int32_t start = units(*media, c.from), finish = units(*media, c.to);
            MediaControl& control = media->control();
            MonoLevelFilter filter;
            connect(media->source(), &filter);
            control.seek(start);
            ASSERT_TRUE(run_pass(&control, start, finish, {}));
            filter.set_gain(MonoLevelFilter::gain_for_peak(filter.peak()));
            control.seek(start);
            media->reset();
            CaptureSink sink;
            connect(filter, &sink);
            ASSERT_TRUE(run_pass(&control, start, finish, {}));
            connect(media->source(), nullptr);
            connect(filter, nullptr);
            EncoderMP3 encoder(64000);
            FileWriterMP3 writer(pelmo::device_path(folder + "/reference.mp3"), false);
            connect(encoder, &writer);
            for (const Chunk& chunk : sink.chunks)
                encoder.on_data(chunk);
            encoder.flush();
            connect(encoder, nullptr);
            ASSERT_TRUE(writer.close());
            reference = test::read_file_bytes(folder + "/reference.mp3");
        }
        EXPECT_GT(reference.size(), 1000u);
        for (bool ahead : { true, false }) {
            for (bool told : { false, true }) {
                std::unique_ptr<MediaFile> media = open(c.path);
                ASSERT_TRUE(media);
                std::string out = folder + "/job.mp3";
                ConversionJob job(media.get(), pelmo::device_path(out), units(*media, c.from),
                    units(*media, c.to), 64000);
                job.set_decode_ahead(ahead);
                if (told)
                    job.set_fade_out(0);
                ASSERT_EQ(job.run({}), ConversionResult::Made);
                EXPECT_TRUE(test::read_file_bytes(out) == reference)
                    << (ahead ? "decoding ahead" : "in step") << (told ? ", told no fade" : "");
            }
        }
    }
}

}
}
