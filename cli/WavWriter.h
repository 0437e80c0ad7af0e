#pragma once
// Writes 16-bit PCM WAV files: a 44-byte header whose sizes are filled in by
// finish(), then the samples. 8-, 24- and 32-bit input is turned into
// 16 bits on the way (8-bit WAV PCM is unsigned with offset 128).

#include "audio/Chunk.h"
#include "pelmo/system/File.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tonaro {

class WavWriter {
public:
    // Creates (truncates) the file; ok() tells whether that worked.
    explicit WavWriter(std::u16string_view path);
    bool ok() const { return m_ok; }

    // Appends a PCM chunk. The first non-empty chunk fixes the format;
    // a later chunk of another channel count or rate is refused (false).
    bool write(const Chunk& pcm);
    // The format the header names when no chunk fixed one (no data).
    void default_format(int channels, int rate)
    {
        if (m_channels == 0 && channels > 0) {
            m_channels = channels;
            m_rate = rate;
        }
    }
    // Writes the final sizes; false when any write failed.
    bool finish();

    uint32_t frames_written() const { return m_channels ? m_data_bytes / (2 * m_channels) : 0; }

private:
    bool write_header();

    pelmo::File m_file;
    bool m_ok { false };
    int m_channels { 0 };
    int m_rate { 0 };
    uint32_t m_data_bytes { 0 };
    std::vector<uint8_t> m_convert;
};

}
