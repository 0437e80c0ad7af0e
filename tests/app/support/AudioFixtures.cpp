#include "tests/app/support/AudioFixtures.h"

#include "tests/audio/support/AudioTestSupport.h"

#include <filesystem>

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
    };
    return formats;
}

std::string make_audio(Format format, double seconds, const std::string& name, bool loud)
{
    const std::string dir = test::work_path("audio");
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/" + name;
    if (std::filesystem::exists(path))
        return path;
    const bool narrow = format == Format::Gsm;
    const std::string wav = path + ".source.wav";
    const std::vector<std::string> synth { "sox", "-q", "-D", "-n", "-r", narrow ? "8000" : "44100", "-c",
        narrow ? "1" : "2", "-b", "16", wav, "synth", std::to_string(seconds), "sine", "300-3000", "sine", "660-1320",
        "gain", loud ? "-1" : "-14" };
    if (!test::run_tool(synth))
        return {};
    bool made = false;
    switch (format) {
    case Format::Pcm:
        made = test::run_tool({ "cp", wav, path });
        break;
    case Format::Adpcm:
        made = test::sox_convert(wav, path, { "-e", "ms-adpcm" });
        break;
    case Format::Gsm:
        made = test::sox_convert(wav, path, { "-e", "gsm-full-rate" });
        break;
    case Format::Mp3:
        made = test::run_tool({ "lame", "--quiet", "-b", "128", wav, path });
        break;
    case Format::Vorbis:
        made = test::run_tool({ "oggenc", "-Q", "-o", path, wav });
        break;
    case Format::Musepack:
        made = test::run_tool({ "mpcenc", "--silent", "--overwrite", wav, path });
        break;
    case Format::Flac:
        made = test::run_tool({ "flac", "--silent", "--force", "-o", path, wav });
        break;
    case Format::Opus:
        made = test::run_tool({ "opusenc", "--quiet", wav, path });
        break;
    }
    std::filesystem::remove(wav);
    return made ? path : std::string();
}

}
