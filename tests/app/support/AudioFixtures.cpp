/*
 * Makes test audio files on demand. sox synthesises a sweep into a WAV file, the format's
 * command-line encoder converts it, and the result is cached by name in the work folder's audio
 * directory. all_formats pairs each Format with a name and a file extension. make_audio returns
 * the path, or an empty string when a tool fails.
 */
#include "tests/app/support/AudioFixtures.h"

#include "tests/audio/support/AudioTestSupport.h"

#include <filesystem>
#include <unistd.h>

namespace tonaro::testing {

const std::vector<FormatInfo>& all_formats()
{
    static const std::vector<FormatInfo> formats = {
        { Format::Pcm, "PCM", "wav" },
        { Format::Adpcm, "ADPCM", "wav" },
        { Format::Gsm, "GSM", "wav" },
        { Format::Mp3, "mp3", "mp3" },
        { Format::Vorbis, "Vorbis", "ogg" },
        { Format::Musepack, "MPC", "mpc" },
        { Format::Flac, "FLAC", "flac" },
        { Format::Opus, "Opus", "opus" },
        { Format::M4a, "libav", "m4a" },
        { Format::Mp4Video, "libav", "mp4" },
    };
    return formats;
}

std::string make_audio(Format format, double seconds, const std::string& name, bool loud)
{
    const std::string dir = test::work_path("audio");
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + name;
    // The cache is keyed by name alone, so a file already there is returned whatever format,
    // length or loudness is asked for.
    if (std::filesystem::exists(path))
        return path;
    // Tests run as parallel processes sharing the folder: each makes the
    // file under names of its own and renames it into place whole, so no
    // test ever opens one half written.
    const std::string own = dir + "/." + std::to_string(getpid()) + "." + name;
    // GSM full rate takes 8 kHz mono, so its source is made that way. Every other format starts
    // from 44.1 kHz stereo at 16 bits.
    const bool narrow = format == Format::Gsm;
    const std::string wav = own + ".source.wav";
    // Two sine sweeps, 300 to 3000 Hz and 660 to 1320 Hz, are mixed at a gain of -1 dB when loud
    // and -14 dB otherwise. For make_audio(Format::Mp3, 2.0, "a.mp3", true) in process 1234, sox
    // writes .1234.a.mp3.source.wav, lame makes .1234.a.mp3, and that file is renamed to a.mp3.
    const std::vector<std::string> synth { "sox", "-q", "-D", "-n", "-r", narrow ? "8000" : "44100", "-c",
        narrow ? "1" : "2", "-b", "16", wav, "synth", std::to_string(seconds), "sine", "300-3000", "sine",
        "660-1320", "gain", loud ? "-1" : "-14" };
    if (!test::run_tool(synth))
        return {};
    bool made = false;
    switch (format) {
    case Format::Pcm:
        made = test::run_tool({ "cp", wav, own });
        break;
    case Format::Adpcm:
        made = test::sox_convert(wav, own, { "-e", "ms-adpcm" });
        break;
    case Format::Gsm:
        made = test::sox_convert(wav, own, { "-e", "gsm-full-rate" });
        break;
    case Format::Mp3:
        made = test::run_tool({ "lame", "--quiet", "-b", "128", wav, own });
        break;
    case Format::Vorbis:
        made = test::run_tool({ "oggenc", "-Q", "-o", own, wav });
        break;
    case Format::Musepack:
        made = test::run_tool({ "mpcenc", "--silent", "--overwrite", wav, own });
        break;
    case Format::Flac:
        made = test::run_tool({ "flac", "--silent", "--force", "-o", own, wav });
        break;
    case Format::Opus:
        made = test::run_tool({ "opusenc", "--quiet", wav, own });
        break;
    case Format::M4a:
        made = test::run_tool({ "ffmpeg", "-v", "error", "-nostdin", "-y", "-i", wav, "-c:a", "aac", "-b:a",
            "128k", "-f", "mp4", own });
        break;
    case Format::Mp4Video:
        // The video track is ffmpeg's test pattern at 160x120 and 15 frames a second, lasting as
        // long as the audio. It is muxed with the WAV encoded as AAC.
        made = test::run_tool({ "ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
            "testsrc=size=160x120:rate=15:duration=" + std::to_string(seconds), "-i", wav, "-map", "0:v",
            "-map", "1:a", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", "-f", "mp4", own });
        break;
    }
    // The source WAV is removed either way, and a failed encode or rename removes the half-made
    // file too.
    std::filesystem::remove(wav);
    std::error_code error;
    if (made)
        std::filesystem::rename(own, path, error);
    if (!made || error) {
        std::filesystem::remove(own, error);
        return {};
    }
    return path;
}

}
