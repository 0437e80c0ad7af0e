#pragma once
// Audio travels between nodes as Chunks: views onto one reference-counted
// byte block, so a chunk can be cut and handed on without copying. PCM in a
// chunk is interleaved little-endian, signed for 16 bits and unsigned (offset
// 128) for 8 bits. Reference counts are atomic because chunks cross threads.

#include "pelmo/system/AtomicCounter.h"

#include <cstddef>
#include <cstdint>

namespace tonaro {

class SharedBytes {
public:
    static SharedBytes* create(uint32_t size);
    void retain() { m_count.increment(); }
    void release()
    {
        if (m_count.decrement() == 0)
            delete this;
    }
    bool is_shared() const { return m_count.value() != 1; }
    uint8_t* bytes() { return m_bytes; }
    uint32_t size() const { return m_size; }

private:
    explicit SharedBytes(uint32_t size);
    ~SharedBytes();

    pelmo::AtomicCounter m_count { 1 };
    uint8_t* m_bytes { nullptr };
    uint32_t m_size { 0 };
};

class Chunk {
public:
    // An empty chunk: no block, length 0, format 0.
    Chunk() = default;
    ~Chunk() { release(); }
    Chunk(const Chunk& other);
    Chunk(Chunk&& other) noexcept;
    Chunk& operator=(const Chunk& other);
    Chunk& operator=(Chunk&& other) noexcept;

    // A new block of n uninitialised bytes, viewed whole.
    static Chunk sized(uint32_t n);
    // A new block holding a copy of n bytes.
    static Chunk copy_of(const void* bytes, uint32_t n);
    // Shares c's block; the view starts `offset` bytes into c's view and is
    // `length` bytes long (clamped to c's view). The format is c's.
    static Chunk slice(const Chunk& c, uint32_t offset, uint32_t length);

    void release();

    const uint8_t* data() const { return m_block ? m_block->bytes() + m_offset : nullptr; }
    // The view's bytes, copied first into a block of this chunk's own when
    // the block is shared (copy on write).
    uint8_t* writable();

    uint32_t offset() const { return m_offset; }
    uint32_t length() const { return m_length; }
    bool empty() const { return m_length == 0; }
    bool is_shared() const { return m_block && m_block->is_shared(); }

    // Coded MP3 data: how many bytes from the view's start are the stream's
    // own (a frame the reader hands out, or the encoder's output); any
    // bytes after them are look-ahead for a decoder only. 0 for PCM and
    // every other kind of chunk. Never more than the view: the setter
    // clamps, and a slice keeps what falls inside it.
    uint32_t coded_bytes() const { return m_coded_bytes; }
    void set_coded_bytes(uint32_t n) { m_coded_bytes = n < m_length ? n : m_length; }

    // Whole PCM frames in the view (integer division); 0 when empty or
    // when the format is not set.
    int32_t frames() const;
    int32_t bytes_per_frame() const { return channels * ((bits + 7) / 8); }

    void set_format(int channels_, int bits_, int rate_)
    {
        channels = channels_;
        bits = bits_;
        rate = rate_;
    }
    void copy_format(const Chunk& other)
    {
        channels = other.channels;
        bits = other.bits;
        rate = other.rate;
        block_align = other.block_align;
        last_block_frames = other.last_block_frames;
    }
    bool same_format(const Chunk& other) const
    {
        return channels == other.channels && bits == other.bits && rate == other.rate;
    }

    // The format of decoded PCM (or what the producing node says for coded
    // data); block_align is the bytes per coded block of ADPCM data.
    int32_t channels { 0 };
    int32_t bits { 0 };
    int32_t rate { 0 };
    int32_t block_align { 0 };
    // Coded blocks (ADPCM, GSM): the sample frames the chunk's last block
    // holds when the stream ends inside it (its "fact" count does, or its
    // bytes do); 0 when that block is whole.
    int32_t last_block_frames { 0 };

private:
    SharedBytes* m_block { nullptr };
    uint32_t m_offset { 0 };
    uint32_t m_length { 0 };
    uint32_t m_coded_bytes { 0 };
};

}
