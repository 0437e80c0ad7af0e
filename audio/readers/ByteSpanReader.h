#pragma once
// A little-endian reader over a span of bytes: every read either takes the
// whole field or fails and leaves the cursor where it was; it never reads
// past the span. Parsers of file headers decode through it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace tonaro {

class ByteSpanReader {
public:
    explicit ByteSpanReader(std::span<const uint8_t> bytes)
        : m_bytes(bytes)
    {
    }

    size_t remaining() const { return m_bytes.size() - m_at; }

    bool u8(uint8_t& out)
    {
        if (remaining() < 1)
            return false;
        out = m_bytes[m_at++];
        return true;
    }
    bool u16(uint16_t& out)
    {
        if (remaining() < 2)
            return false;
        out = static_cast<uint16_t>(m_bytes[m_at] | (m_bytes[m_at + 1] << 8));
        m_at += 2;
        return true;
    }
    bool i16(int16_t& out)
    {
        uint16_t raw;
        if (!u16(raw))
            return false;
        out = static_cast<int16_t>(raw);
        return true;
    }
    bool u32(uint32_t& out)
    {
        if (remaining() < 4)
            return false;
        out = uint32_t(m_bytes[m_at]) | uint32_t(m_bytes[m_at + 1]) << 8 | uint32_t(m_bytes[m_at + 2]) << 16
            | uint32_t(m_bytes[m_at + 3]) << 24;
        m_at += 4;
        return true;
    }
    // A four-character code such as "RIFF".
    bool tag(char (&out)[4])
    {
        if (remaining() < 4)
            return false;
        std::memcpy(out, m_bytes.data() + m_at, 4);
        m_at += 4;
        return true;
    }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_at { 0 };
};

}
