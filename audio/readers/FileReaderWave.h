#pragma once
// What the three WAV readers share: the parsed WaveFormat, the validity
// flag, and the MediaControl answers that come straight from the header.
// The header is parsed in the constructor; a reader whose parse failed is
// not open and stays so.

#include "audio/readers/FileReader.h"
#include "audio/readers/WaveFormat.h"

#include <memory>

namespace tonaro {

class FileReaderWave : public FileReader {
public:
    bool is_open() override;
    int channels() override;
    int rate() override;
    // Average bytes per second × 8, at most the largest int.
    int bitrate() override;

    const WaveFormat& format() const { return *m_format; }

protected:
    FileReaderWave(std::u16string_view path, std::unique_ptr<WaveFormat> format);

    // The bytes of the file after the data start (0 when it is shorter).
    int64_t bytes_after_data_start();
    // A failed read ends the reader for good.
    void invalidate() { m_valid = false; }

    // No single read allocates more than this, whatever n the caller asks.
    static constexpr int64_t max_read_bytes = 16 * 1024 * 1024;

private:
    std::unique_ptr<WaveFormat> m_format;
    bool m_valid { false };
};

}
