/*
 * Builds PCM test chunks from sample values or raw bytes and turns 16-bit bytes back into samples.
 * It prepares per-test folders under a root taken from the environment, runs shell commands while
 * capturing their standard output, reads whole files, and walks an MPEG Layer III byte stream
 * header by header. pcm16 packs samples little-endian and hands the bytes to pcm_bytes, which sets
 * the format; samples_of reverses that packing. scratch_folder and shared_folder resolve under the
 * same root, but only scratch_folder empties its folder first.
 */
#include "EncodeTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

namespace tonaro::test {

// Each sample is written low byte first: -2 (0xfffe) becomes the bytes fe ff.
Chunk pcm16(const std::vector<int16_t>& samples, int channels, int rate)
{
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        bytes.push_back(static_cast<uint8_t>(s & 0xff));
        bytes.push_back(static_cast<uint8_t>((s >> 8) & 0xff));
    }
    return pcm_bytes(bytes, channels, 16, rate);
}

Chunk pcm_bytes(const std::vector<uint8_t>& bytes, int channels, int bits, int rate)
{
    Chunk chunk = Chunk::copy_of(bytes.data(), static_cast<uint32_t>(bytes.size()));
    chunk.set_format(channels, bits, rate);
    return chunk;
}

std::vector<int16_t> samples_of(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> samples;
    // An odd trailing byte is dropped because the loop needs both bytes of a pair; fe ff combine
    // to 0xfffe, and the cast turns that into -2.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        samples.push_back(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return samples;
}

namespace {

std::filesystem::path work_folder()
{
    const char* work = std::getenv("TONARO_TEST_WORK");
    // With the variable unset, every test shares the fixed fallback root.
    return work ? work : "/tmp/tonaro-encode-tests";
}

}

std::string scratch_folder(const std::string& name)
{
    std::filesystem::path folder = work_folder() / name;
    // Removing first makes each call start from an empty folder; a folder that does not exist yet
    // is no error here.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::string shared_folder(const std::string& name)
{
    std::filesystem::path folder = work_folder() / name;
    // Nothing is removed, so files that other test processes wrote stay; create_directories
    // accepts an existing folder.
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::string run_command(const std::string& command, int* status)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    // If the shell cannot be started, the caller gets empty output and a status of -1.
    if (!pipe) {
        if (status)
            *status = -1;
        return output;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    int result = pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

std::vector<uint8_t> read_file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened leaves the stream failed, which yields an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<MpegFrame> walk_mpeg_frames(const std::vector<uint8_t>& bytes, bool* ok)
{
    // ISO 11172-3 / 13818-3 headers: 11 sync bits, version, layer, bitrate
    // index, sample-rate index, padding; Layer III frame length is
    // 144 * bitrate / rate (+ padding) for MPEG-1, 72 * ... for MPEG-2/2.5.
    static const int bitrates_v1_l3[16]
        = { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0 };
    // MPEG-2 and 2.5 Layer III bitrates in kbit/s; index 0 (free format) and index 15 are rejected
    // below.
    static const int bitrates_v2_l3[16] = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0 };
    static const int rates_v1[3] = { 44100, 48000, 32000 };
    std::vector<MpegFrame> frames;
    uint32_t at = 0;
    *ok = true;
    while (at < bytes.size()) {
        if (bytes.size() - at < 4 || bytes[at] != 0xff || (bytes[at + 1] & 0xe0) != 0xe0) {
            *ok = false;
            break;
        }
        int version_bits = (bytes[at + 1] >> 3) & 3;
        int layer_bits = (bytes[at + 1] >> 1) & 3;
        int bitrate_index = bytes[at + 2] >> 4;
        int rate_index = (bytes[at + 2] >> 2) & 3;
        int padding = (bytes[at + 2] >> 1) & 1;
        int mode = bytes[at + 3] >> 6;
        // Version bits 1 are reserved, layer bits 1 mean Layer III, and rate index 3 is reserved;
        // any of these stops the walk with ok false.
        if (version_bits == 1 || layer_bits != 1 || rate_index == 3 || bitrate_index == 0
            || bitrate_index == 15) {
            *ok = false;
            break;
        }
        MpegFrame f {};
        // Version bits 3 map to MPEG-1, 2 to MPEG-2, and 0 to 25 for MPEG-2.5.
        f.version = version_bits == 3 ? 1 : version_bits == 2 ? 2 : 25;
        f.layer = 3;
        f.bitrate = 1000 * (f.version == 1 ? bitrates_v1_l3 : bitrates_v2_l3)[bitrate_index];
        // For example, index 0 on MPEG-2 gives 44100 / 2 = 22050 Hz, and on MPEG-2.5 it gives
        // 11025 Hz.
        f.rate = rates_v1[rate_index] / (f.version == 1 ? 1 : f.version == 2 ? 2 : 4);
        f.channels = mode == 3 ? 1 : 2;
        f.samples = f.version == 1 ? 1152 : 576;
        f.offset = at;
        // Integer division truncates: MPEG-1 at 64000 bps and 44100 Hz gives 144 * 64000 / 44100 =
        // 208, plus the padding bit.
        f.length = static_cast<uint32_t>((f.version == 1 ? 144 : 72) * f.bitrate / f.rate + padding);
        frames.push_back(f);
        at += f.length;
    }
    // A last frame that claims more bytes than remain is still returned, but it marks the stream
    // truncated.
    if (at > bytes.size())
        *ok = false;
    return frames;
}

}
