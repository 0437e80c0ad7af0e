/*
 * Reads a made file back through outside tools. probe runs ffprobe and turns its key=value lines
 * into a map, ffmpeg_decode and oggdec_decode return the tools' decodes as 16-bit samples, and
 * peak_db_from_target measures the loudest sample against target_peak. Each tool call is checked
 * with EXPECT_TRUE, so a failing tool marks the test failed without stopping it.
 */
#include "audio/formats/ReadBack.h"

#include "audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace tonaro {

// ffprobe's fields of the stream and the container ("codec_name",
// "TAG:major_brand", ...).
std::map<std::string, std::string> probe(const std::string& path)
{
    // Only these entries are asked for, printed one per line as key=value with no section
    // wrappers; format tags come out with a TAG: prefix.
    const std::string entries
        = "stream=codec_name,profile,channels,sample_rate:format=format_name:format_tags="
          "major_brand,compatible_brands";
    std::string out;
    EXPECT_TRUE(test::run_tool({ "ffprobe", "-v", "error", "-show_entries", entries, "-of",
                                   "default=noprint_wrappers=1", path },
        &out));
    std::map<std::string, std::string> fields;
    size_t at = 0;
    // Splits on newlines. A last line without '\n' gives npos, so substr takes the rest and at
    // jumps to the end. Lines without '=' are skipped, and a repeated key keeps its last value;
    // "codec_name=mp3" gives fields["codec_name"] = "mp3".
    while (at < out.size()) {
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        at = end == std::string::npos ? out.size() : end + 1;
        const size_t equals = line.find('=');
        if (equals != std::string::npos)
            fields[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return fields;
}

std::vector<int16_t> ffmpeg_decode(const std::string& path)
{
    std::string raw;
    // ffmpeg writes raw s16le to its standard output, which is captured into raw.
    EXPECT_TRUE(test::run_tool({ "ffmpeg", "-v", "error", "-i", path, "-f", "s16le", "-" }, &raw));
    return test::as_s16(std::vector<uint8_t>(raw.begin(), raw.end()));
}

std::vector<int16_t> oggdec_decode(const std::string& path)
{
    const std::string raw_path = path + ".raw";
    // oggdec writes raw PCM to a side file next to the input, which is removed once read.
    EXPECT_TRUE(test::run_tool({ "oggdec", "--quiet", "--raw", "--output", raw_path, path }));
    std::vector<int16_t> samples = test::as_s16(test::read_bytes(raw_path));
    std::filesystem::remove(raw_path);
    return samples;
}

double peak_db_from_target(const std::vector<int16_t>& samples)
{
    int peak = 0;
    for (int16_t s : samples)
        peak = std::max(peak, std::abs(int(s)));
    // A peak of exactly target_peak (24575.25) gives 0 dB, and full scale 32767 gives about +2.5
    // dB; an all-zero input gives log10(0), minus infinity.
    return 20 * std::log10(peak / target_peak);
}

}
