/*
 * Helpers that drive external command-line tools through test::run_tool: sox and oggenc build an
 * Ogg file, gsettings reports the sound theme key, and oggdec decodes a file to count its frames.
 * DesktopFolder sets XDG_DATA_HOME to its data() folder for the whole process, so code that looks
 * up the user's data folder writes under the test folder. text_of reads a file back byte for byte.
 */
#include "DesktopTestSupport.h"

#include "audio/support/AudioTestSupport.h"

#include <fstream>
#include <iterator>

namespace tonaro::testing {

// The third argument 1 overwrites any XDG_DATA_HOME already set. data() is only named here and is
// not created.
DesktopFolder::DesktopFolder() { setenv("XDG_DATA_HOME", data().c_str(), 1); }

bool make_ogg(const std::filesystem::path& path, double seconds)
{
    // The WAV sits next to the target, so "ring.ogg" gives "ring.ogg.wav".
    const std::string wav = path.string() + ".wav";
    // Because of &&, oggenc runs only if sox produced the WAV. The tone is two sine waves of 440
    // and 660 Hz, 16-bit stereo at 44100 Hz.
    const bool made = test::run_tool({ "sox", "-q", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth",
                          std::to_string(seconds), "sine", "440", "sine", "660" })
        && test::run_tool({ "oggenc", "--quiet", "-o", path.string(), wav });
    // The WAV is removed whether or not encoding worked. A WAV that sox never made is not an error
    // for remove.
    std::filesystem::remove(wav);
    return made;
}

std::string gsettings_theme()
{
    std::string out;
    if (!test::run_tool({ "gsettings", "get", "org.gnome.desktop.sound", "theme-name" }, &out))
        return {};
    // Trailing CR and LF are both stripped, so "'Yaru'\r\n" compares equal to "'Yaru'".
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

long oggdec_frames(const std::filesystem::path& path, int channels)
{
    std::string raw;
    if (!test::run_tool({ "oggdec", "--quiet", "--raw", "--output", "-", path.string() }, &raw))
        return 0;
    // Raw output is divided by two bytes per sample times the channel count. For example, 1.5 s of
    // stereo at 44100 Hz is 264600 bytes, which is 66150 frames.
    return static_cast<long>(raw.size() / (2 * size_t(channels)));
}

std::string text_of(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The file is read in binary so line ends stay as stored. A file that cannot be opened yields
    // an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}
