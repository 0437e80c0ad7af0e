#pragma once
// Fixtures for the libav reader's tests, made here by ffmpeg from sox's
// test signal (and its test picture for the video files), and the PCM the
// ffmpeg program decodes from them: the reference the reader must equal.

#include "audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tonaro::test {

struct LibavFixture {
    const char* name; // the file's name in the work folder, with its extension
    int rate;
    int channels; // of the source signal
    std::vector<std::string> encode; // ffmpeg's output options
    bool video { false }; // with a picture track first
    // The decoder fills in noise from a generator that runs from the
    // stream's start (AAC's noise substitution, AC-3's dither, Opus's
    // folding), so a decode that starts anywhere else differs slightly.
    bool noise_decoder { false };
};

inline std::ostream& operator<<(std::ostream& out, const LibavFixture& fixture)
{
    return out << fixture.name;
}

// The file, made once per test run.
inline std::string make_libav_fixture(const LibavFixture& fixture, double seconds = 3.0)
{
    const std::string out = work_path(fixture.name);
    if (!read_bytes(out).empty())
        return out;
    const std::string wav = out + ".source.wav";
    EXPECT_TRUE(sox_make_wav(wav, fixture.rate, fixture.channels, 16, seconds));
    std::vector<std::string> argv { "ffmpeg", "-v", "error", "-y", "-nostdin" };
    if (fixture.video)
        argv.insert(argv.end(),
            { "-f", "lavfi", "-i", "testsrc=size=96x64:rate=10:duration=" + std::to_string(seconds) });
    argv.insert(argv.end(), { "-i", wav });
    if (fixture.video)
        argv.insert(argv.end(), { "-map", "0:v", "-map", "1:a" });
    argv.insert(argv.end(), fixture.encode.begin(), fixture.encode.end());
    argv.push_back(out);
    EXPECT_TRUE(run_tool(argv));
    return out;
}

// `ffmpeg -i FILE -f s16le -`: more than two channels mixed to two, as the
// reader mixes them.
inline std::vector<int16_t> ffmpeg_s16(const std::string& path, int channels)
{
    std::vector<std::string> argv { "ffmpeg", "-v", "error", "-nostdin", "-i", path };
    if (channels > 2)
        argv.insert(argv.end(), { "-ac", "2" });
    argv.insert(argv.end(), { "-f", "s16le", "-" });
    std::string out;
    EXPECT_TRUE(run_tool(argv, &out));
    std::vector<int16_t> samples(out.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint16_t(uint8_t(out[2 * i]) | uint8_t(out[2 * i + 1]) << 8));
    return samples;
}

// Every format the reader covers, in its usual container.
inline const std::vector<LibavFixture>& libav_fixtures()
{
    static const std::vector<LibavFixture> fixtures {
        { "aac_lc.m4a", 44100, 2, { "-c:a", "aac", "-b:a", "128k" }, false, true },
        { "aac_lc_mono.m4a", 22050, 1, { "-c:a", "aac", "-b:a", "48k" }, false, true },
        { "aac_lc.mp4", 48000, 2, { "-c:a", "aac", "-movflags", "+faststart" }, false, true },
        { "aac_adts.aac", 48000, 2, { "-c:a", "aac" }, false, true },
        { "aac_adts_mono.aac", 16000, 1, { "-c:a", "aac" }, false, true },
        { "alac.m4a", 44100, 2, { "-c:a", "alac" } },
        { "alac_mono.m4a", 32000, 1, { "-c:a", "alac" } },
        { "pcm.aiff", 44100, 2, { "-c:a", "pcm_s16be" } },
        { "pcm_8k_mono.aif", 8000, 1, { "-c:a", "pcm_s16be" } },
        { "float.aifc", 44100, 2, { "-c:a", "pcm_f32be", "-f", "aiff" } },
        { "alaw.aifc", 8000, 1, { "-c:a", "pcm_alaw", "-f", "aiff" } },
        { "wmav2.wma", 44100, 2, { "-c:a", "wmav2" } },
        { "wmav1.wma", 22050, 1, { "-c:a", "wmav1" } },
        { "ac3.ac3", 48000, 2, { "-c:a", "ac3" }, false, true },
        { "ac3_5_1.ac3", 48000, 6, { "-c:a", "ac3" }, false, true },
        { "aac_5_1.m4a", 48000, 6, { "-c:a", "aac" }, false, true },
        { "video_h264_aac.mp4", 44100, 2, { "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac" }, true,
            true },
        { "video_h264_aac.mov", 48000, 2, { "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac" }, true,
            true },
        { "video_h264_ac3.mkv", 48000, 2, { "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "ac3" }, true,
            true },
        { "video_h264_aac.mkv", 44100, 1, { "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac" }, true,
            true },
        { "video_vp8_opus.webm", 48000, 2, { "-c:v", "libvpx", "-c:a", "libopus" }, true, true },
        { "video_vp8_vorbis.webm", 44100, 2, { "-c:v", "libvpx", "-c:a", "libvorbis" }, true },
    };
    return fixtures;
}

}
