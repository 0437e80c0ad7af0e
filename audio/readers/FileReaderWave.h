#pragma once
// What the three WAV readers share: the parsed WaveFormat, the validity
// flag, and the stream facts that come straight from the header (channels,
// rate, bitrate); each format adds its bits and units per second. The
// header is parsed in the constructor; a reader whose parse failed is not
// open and stays so. The length follows the file (a recording may still
// grow, or be cut short while open), so size() is asked of the file each
// time.

#include "audio/readers/FileReader.h"
#include "audio/readers/WaveFormat.h"

#include <memory>

namespace tonaro {

class FileReaderWave : public FileReader {
public:
    const WaveFormat& format() const { return *m_format; }

protected:
    // Parses the header and fills channels, rate and bitrate (average bytes
    // per second × 8, at most the largest int) into the facts.
    FileReaderWave(std::u16string_view path, std::unique_ptr<WaveFormat> format);

    // The bytes of the file after the data start (0 when it is shorter).
    int64_t bytes_after_data_start();
    // The data chunk's length: its stated size, unless that is 0 or
    // 0xFFFFFFFF (a writer that could not go back to the header, or data
    // longer than the 32-bit field holds), then what the file holds; a
    // stated size that promises more than the file holds (a recording cut
    // short) would leave a reader waiting for data that never comes.
    static int64_t stated_or_in_file(uint32_t stated, int64_t in_file);

    // No single read allocates more than this, whatever n the caller asks.
    static constexpr int64_t max_read_bytes = 16 * 1024 * 1024;

private:
    std::unique_ptr<WaveFormat> m_format;
};

}
