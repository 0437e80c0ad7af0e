#pragma once
// A bounds-checked reader over a byte span: every read either succeeds in
// full or fails and leaves the output untouched; nothing ever reads outside
// the span, whatever offsets or sizes the data claims. Sequential reads move
// a cursor; the *_at reads look at an absolute offset and move nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace pelmo {

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const uint8_t> bytes)
        : m_bytes(bytes)
    {
    }
    ByteReader(const uint8_t* bytes, size_t length)
        : m_bytes(bytes, length)
    {
    }

    size_t size() const { return m_bytes.size(); }
    size_t position() const { return m_position; }
    size_t remaining() const { return m_bytes.size() - m_position; }
    bool at_end() const { return m_position == m_bytes.size(); }
    std::span<const uint8_t> bytes() const { return m_bytes; }

    // Whether [offset, offset + count) lies inside the span (no overflow).
    bool has(uint64_t offset, uint64_t count) const
    {
        return offset <= m_bytes.size() && count <= m_bytes.size() - offset;
    }

    bool seek(size_t offset)
    {
        if (offset > m_bytes.size())
            return false;
        m_position = offset;
        return true;
    }
    bool skip(size_t count)
    {
        if (count > remaining())
            return false;
        m_position += count;
        return true;
    }

    // The next `count` bytes as a view into the span.
    bool read_span(size_t count, std::span<const uint8_t>& out)
    {
        if (count > remaining())
            return false;
        out = m_bytes.subspan(m_position, count);
        m_position += count;
        return true;
    }

    bool read_u8(uint8_t& out) { return read_sequential(out, &ByteReader::u8_at); }
    bool read_u16_le(uint16_t& out) { return read_sequential(out, &ByteReader::u16_le_at); }
    bool read_u32_le(uint32_t& out) { return read_sequential(out, &ByteReader::u32_le_at); }
    bool read_u32_be(uint32_t& out) { return read_sequential(out, &ByteReader::u32_be_at); }

    std::optional<uint8_t> u8_at(uint64_t offset) const
    {
        if (!has(offset, 1))
            return std::nullopt;
        return m_bytes[offset];
    }
    std::optional<uint16_t> u16_le_at(uint64_t offset) const
    {
        if (!has(offset, 2))
            return std::nullopt;
        const uint8_t* p = m_bytes.data() + offset;
        return uint16_t(p[0] | (p[1] << 8));
    }
    std::optional<int16_t> i16_le_at(uint64_t offset) const
    {
        auto v = u16_le_at(offset);
        if (!v)
            return std::nullopt;
        return int16_t(*v);
    }
    std::optional<uint32_t> u32_le_at(uint64_t offset) const
    {
        if (!has(offset, 4))
            return std::nullopt;
        const uint8_t* p = m_bytes.data() + offset;
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    std::optional<int32_t> i32_le_at(uint64_t offset) const
    {
        auto v = u32_le_at(offset);
        if (!v)
            return std::nullopt;
        return int32_t(*v);
    }
    std::optional<uint32_t> u32_be_at(uint64_t offset) const
    {
        if (!has(offset, 4))
            return std::nullopt;
        const uint8_t* p = m_bytes.data() + offset;
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    }

private:
    template <typename T, typename Getter> bool read_sequential(T& out, Getter getter)
    {
        auto v = (this->*getter)(m_position);
        if (!v)
            return false;
        out = *v;
        m_position += sizeof(T);
        return true;
    }

    std::span<const uint8_t> m_bytes;
    size_t m_position { 0 };
};

}
