/*
 * Streams PCM chunks into a 16-bit WAV file. The constructor writes the header with zero sizes,
 * and write() appends each chunk cut down to 16 bits and counts the bytes. finish() seeks back and
 * rewrites the header with the final sizes. m_ok holds the first failure, so every later write()
 * and finish() also returns false.
 */
#include "cli/WavWriter.h"

#include <algorithm>
#include <array>

namespace tonaro {

namespace {

// 12-byte RIFF head, 24-byte fmt chunk and 8-byte data chunk head.
constexpr uint32_t header_size = 44;

void put_u16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put_u32(uint8_t* p, uint32_t v)
{
    put_u16(p, v & 0xFFFF);
    put_u16(p + 2, v >> 16);
}

}

WavWriter::WavWriter(std::u16string_view path)
    : m_file(path, pelmo::File::Write)
{
    m_ok = m_file.is_open() && write_header();
}

bool WavWriter::write_header()
{
    // RIFF, the 16-byte fmt core (tag 1: PCM) and the data chunk's head.
    std::array<uint8_t, header_size> h {};
    // Before any format is known (the constructor's header), one channel keeps block_align
    // nonzero.
    const int channels = m_channels ? m_channels : 1;
    const uint32_t block_align = uint32_t(channels) * 2;
    std::copy_n("RIFF", 4, h.begin());
    // The RIFF size counts all bytes after its first 8: 1000 data bytes give 1036.
    put_u32(&h[4], 36 + m_data_bytes);
    std::copy_n("WAVEfmt ", 8, h.begin() + 8);
    put_u32(&h[16], 16);
    put_u16(&h[20], 1);
    put_u16(&h[22], uint32_t(channels));
    put_u32(&h[24], uint32_t(m_rate));
    // Byte rate, e.g. 44100 Hz stereo: 44100 × 4 = 176400.
    put_u32(&h[28], uint32_t(m_rate) * block_align);
    put_u16(&h[32], block_align);
    put_u16(&h[34], 16);
    std::copy_n("data", 4, h.begin() + 36);
    put_u32(&h[40], m_data_bytes);
    return m_file.write(h.data(), h.size()) == h.size();
}

bool WavWriter::write(const Chunk& pcm)
{
    if (!m_ok)
        return false;
    // Empty or malformed chunks count as success and fix no format.
    if (pcm.empty() || pcm.channels <= 0 || pcm.bits <= 0)
        return true;
    if (m_channels == 0) {
        m_channels = pcm.channels;
        m_rate = pcm.rate;
    } else if (pcm.channels != m_channels || pcm.rate != m_rate) {
        return false;
    }
    const uint8_t* bytes = pcm.data();
    const uint32_t width = uint32_t(pcm.bits + 7) / 8;
    // Counts single-channel samples, not frames; a trailing partial sample is dropped.
    const uint32_t samples = pcm.length() / width;
    if (width == 2) {
        m_ok = m_file.write(bytes, samples * 2) == samples * 2;
    } else {
        // Keep the top 16 bits of each sample (8-bit PCM is unsigned).
        m_convert.resize(size_t(samples) * 2);
        for (uint32_t i = 0; i < samples; ++i) {
            const uint8_t* s = bytes + size_t(i) * width;
            uint8_t low = 0, high = 0;
            if (width == 1) {
                // Unsigned 200 becomes high byte 72 (0x48), low 0: 0x4800.
                high = uint8_t(s[0] - 128);
            } else {
                // Input is little-endian, so the last two bytes are the most significant: 24-bit
                // bytes 12 34 56 keep 34 56.
                low = s[width - 2];
                high = s[width - 1];
            }
            m_convert[2 * i] = low;
            m_convert[2 * i + 1] = high;
        }
        m_ok = m_file.write(m_convert.data(), m_convert.size()) == m_convert.size();
    }
    if (m_ok)
        m_data_bytes += samples * 2;
    return m_ok;
}

bool WavWriter::finish()
{
    if (!m_ok)
        return false;
    // The file is closed even when rewriting the header failed.
    m_ok = m_file.seek(0) && write_header();
    m_file.close();
    return m_ok;
}

}
