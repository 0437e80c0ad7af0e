#pragma once
// Helpers shared by the encoder, writer and conversion tests: a sink that
// keeps what reaches it, PCM chunk makers, a scratch folder, shell tools.

#include "audio/DataNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tonaro::test {

// Records every chunk pushed into it (bytes and format).
class CaptureSink : public DataSink {
public:
    Flow on_data(const Chunk& chunk) override
    {
        chunks.push_back(chunk);
        bytes.insert(bytes.end(), chunk.data(), chunk.data() + chunk.length());
        return Flow::Ok;
    }
    std::vector<Chunk> chunks;
    std::vector<uint8_t> bytes;
};

// 16-bit PCM samples as a chunk of the given format.
Chunk pcm16(const std::vector<int16_t>& samples, int channels, int rate);
Chunk pcm_bytes(const std::vector<uint8_t>& bytes, int channels, int bits, int rate);
std::vector<int16_t> samples_of(const std::vector<uint8_t>& bytes);

// A fresh (emptied) folder under TONARO_TEST_WORK (or /tmp) for one test.
std::string scratch_folder(const std::string& name);
// A folder that tests share (never emptied: tests run as parallel processes).
std::string shared_folder(const std::string& name);
// Runs a shell command; its standard output, and the exit status in *status.
std::string run_command(const std::string& command, int* status = nullptr);
std::vector<uint8_t> read_file_bytes(const std::string& path);
bool file_exists(const std::string& path);

// Frames of an MPEG audio byte stream, walked by their headers.
struct MpegFrame {
    int version; // 1, 2 or 25 (MPEG-2.5)
    int layer;
    int bitrate; // bits per second
    int rate;
    int channels;
    int samples;
    uint32_t offset;
    uint32_t length;
};
// Every frame from the first byte on; stops (ok false) at bytes that are
// not a frame header.
std::vector<MpegFrame> walk_mpeg_frames(const std::vector<uint8_t>& bytes, bool* ok);

}
