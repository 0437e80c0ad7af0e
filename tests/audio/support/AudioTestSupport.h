#pragma once
// Shared helpers for audio tests: the test's scratch folder, external tools
// run without a shell, fixtures made by sox, reference decoding by sox, and
// draining PCM out of a pipeline node. Nothing here throws; failures come
// back as false or empty results for the test to assert on.

#include "audio/Chunk.h"
#include "audio/DataNode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tonaro::test {

// TONARO_TEST_WORK (created if missing); /tmp/tonaro-test-<pid> outside CTest.
std::string work_dir();
// work_dir() + "/" + name.
std::string work_path(std::string_view name);
// TONARO_SOURCE_DIR + "/" + relative (the source tree's fixtures).
std::string source_path(std::string_view relative);

// Runs argv[0] (looked up in PATH) with the arguments, no shell. True when it
// exits with status 0. Its stdout is appended to *output when given, else
// discarded; its stderr goes to the test's stderr.
bool run_tool(const std::vector<std::string>& argv, std::string* output = nullptr);

std::vector<uint8_t> read_bytes(const std::string& path);
bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A short deterministic test signal (two sines and a sweep, -3 dB) written
// by sox as a WAV: `rate` Hz, `channels`, `bits` per sample, `seconds`
// long, and `encoding` passed to sox's -e (e.g. "signed-integer",
// "unsigned-integer", "ms-adpcm", "gsm-full-rate"). An empty encoding lets
// sox choose.
bool sox_make_wav(const std::string& path, int rate, int channels, int bits, double seconds,
    const std::string& encoding = {});
// Re-encodes an existing file with sox: extra arguments go before the output.
bool sox_convert(const std::string& in, const std::string& out,
    const std::vector<std::string>& output_options);

// Any audio file sox reads, decoded by sox to interleaved signed 16-bit PCM.
std::vector<int16_t> sox_decode_s16(const std::string& path);
// The same as raw unsigned 8-bit samples (for 8-bit sources).
std::vector<uint8_t> sox_decode_u8(const std::string& path);

// Reads `source` in requests of `per_read` until it returns an empty chunk
// (or `max_reads` reads), concatenating the bytes. `format` gets the format
// of the last non-empty chunk.
std::vector<uint8_t> drain(DataSource& source, int32_t per_read, Chunk* format = nullptr,
    int max_reads = 1 << 20);
// Little-endian 16-bit samples out of bytes.
std::vector<int16_t> as_s16(const std::vector<uint8_t>& bytes);

// A sink that keeps everything pushed into it.
class CollectingSink : public DataSink {
public:
    Flow on_data(const Chunk& chunk) override;
    std::vector<uint8_t> bytes;
    std::vector<Chunk> chunks;
};

// Paths for File: UTF-8 to UTF-16.
std::u16string u16(const std::string& path);

}
