// tonaro-cli on PCM WAV files past 2 and 4 GiB: made sparse at test time
// (a header, a hole, a tone at the very end), so they cost almost nothing
// on disk. Each reports its true length and converts a range near its end,
// which only the tone can have filled.

#include "cli/support/CliTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tonaro {
namespace {

using namespace tonaro::test;

constexpr int rate = 44100;
constexpr int channels = 2;
constexpr int64_t bytes_per_second = int64_t(rate) * channels * 2;
constexpr int64_t header_bytes = 44;
constexpr int tone_seconds = 20;

void put_u32(std::vector<char>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

// A 16-bit stereo WAV whose data chunk holds `data_bytes` (its header says
// `stated`), silent but for a 440 Hz tone at half scale in its last
// seconds. Only the header and the tone take room on the disk.
bool make_sparse_wav(const std::string& path, int64_t data_bytes, uint32_t stated)
{
    std::vector<char> header;
    header.insert(header.end(), { 'R', 'I', 'F', 'F' });
    put_u32(header, stated == 0xFFFFFFFFu ? stated : stated + 36);
    header.insert(header.end(), { 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ' });
    put_u32(header, 16);
    header.insert(header.end(), { 1, 0, char(channels), 0 });
    put_u32(header, rate);
    put_u32(header, uint32_t(bytes_per_second));
    header.insert(header.end(), { char(channels * 2), 0, 16, 0 });
    header.insert(header.end(), { 'd', 'a', 't', 'a' });
    put_u32(header, stated);

    std::vector<char> tone;
    const int64_t frames = int64_t(tone_seconds) * rate;
    tone.reserve(size_t(frames * channels * 2));
    for (int64_t i = 0; i < frames; ++i) {
        const auto v = int16_t(std::lround(16384 * std::sin(2 * M_PI * 440 * double(i) / rate)));
        for (int c = 0; c < channels; ++c) {
            tone.push_back(char(uint16_t(v) & 0xFF));
            tone.push_back(char(uint16_t(v) >> 8));
        }
    }
    std::filesystem::remove(path);
    {
        std::ofstream out(path, std::ios::binary);
        out.write(header.data(), std::streamsize(header.size()));
        out.seekp(std::streamoff(header_bytes + data_bytes - int64_t(tone.size())));
        out.write(tone.data(), std::streamsize(tone.size()));
        if (!out)
            return false;
    }
    return std::filesystem::file_size(path) == uint64_t(header_bytes + data_bytes);
}

// The loudest sample of a decoded file in dB below full scale, as ffmpeg's
// volumedetect reports it.
double max_volume_db(const std::string& path)
{
    std::string out;
    run_tool({ "sh", "-c", "ffmpeg -hide_banner -nostats -i '" + path + "' -af volumedetect -f null - 2>&1" },
        &out);
    const size_t at = out.find("max_volume: ");
    return at == std::string::npos ? -1000.0 : std::atof(out.c_str() + at + 12);
}

struct LargeCase {
    const char* name;
    int64_t data_bytes;
    uint32_t stated; // what the header's data size says
};

TEST(CliLargeWav, ReportsTheTrueLengthAndConvertsARangeNearTheEnd)
{
    const int64_t three_gb = 3000000000LL / 4 * 4;
    const int64_t four_gb = 4000000000LL / 4 * 4;
    const int64_t five_gib = 5LL << 30;
    const LargeCase cases[] = {
        { "3 GB", three_gb, uint32_t(three_gb) },
        { "4 GB", four_gb, uint32_t(four_gb) },
        // Over 4 GiB the field cannot say the size: writers put 0xFFFFFFFF.
        { "5 GiB", five_gib, 0xFFFFFFFFu },
        { "5 GiB, stated 0", five_gib, 0 },
    };
    for (const LargeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = work_path("large.wav");
        ASSERT_TRUE(make_sparse_wav(source, c.data_bytes, c.stated));

        const CliRun info = cli({ "info", source });
        ASSERT_EQ(info.exit_code, 0) << info.err;
        EXPECT_EQ(field(info.out, "size"), std::to_string(c.data_bytes) + " bytes");
        const double seconds = double(c.data_bytes) / bytes_per_second;
        EXPECT_NEAR(std::atof(field(info.out, "duration").c_str()), seconds, 0.001);

        // Ten seconds of the tone, ending five seconds before the file does.
        const std::string output = work_path("large.mp3");
        std::filesystem::remove(output);
        const CliRun made = cli({ "make", source, "--start", std::to_string(seconds - 15), "--end",
            std::to_string(seconds - 5), "--force", "-o", output });
        ASSERT_EQ(made.exit_code, 0) << made.err;
        EXPECT_NEAR(std::atof(ffprobe(output, "format=duration").c_str()), 10.0, 0.2);
        // Levelled to three quarters of full scale (about -2.5 dB); the
        // silence before the tone would stay silent.
        EXPECT_GT(max_volume_db(output), -6.0);
        std::filesystem::remove(source);
    }
}

}
}
