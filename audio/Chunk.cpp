/*
 * Implements reference-counted byte blocks and the Chunk views onto them. A chunk that holds a
 * block owns exactly one reference to it. Copies retain, moves hand the reference over and empty
 * the source, and release drops it and clears the view. slice shares the block with a narrower
 * view, and writable copies the view into a block of its own before anyone can change shared
 * bytes.
 */
#include "audio/Chunk.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace tonaro {

SharedBytes* SharedBytes::create(uint32_t size) { return new SharedBytes(size); }

SharedBytes::SharedBytes(uint32_t size)
    : m_bytes(size ? new uint8_t[size] : nullptr)
    , m_size(size)
{
}

SharedBytes::~SharedBytes() { delete[] m_bytes; }

Chunk::Chunk(const Chunk& other)
    : channels(other.channels)
    , bits(other.bits)
    , rate(other.rate)
    , block_align(other.block_align)
    , last_block_frames(other.last_block_frames)
    , m_block(other.m_block)
    , m_offset(other.m_offset)
    , m_length(other.m_length)
    , m_coded_bytes(other.m_coded_bytes)
{
    if (m_block)
        m_block->retain();
}

// The reference is taken over without retain; other keeps its format but no longer holds a view.
Chunk::Chunk(Chunk&& other) noexcept
    : channels(other.channels)
    , bits(other.bits)
    , rate(other.rate)
    , block_align(other.block_align)
    , last_block_frames(other.last_block_frames)
    , m_block(std::exchange(other.m_block, nullptr))
    , m_offset(std::exchange(other.m_offset, 0))
    , m_length(std::exchange(other.m_length, 0))
    , m_coded_bytes(std::exchange(other.m_coded_bytes, 0))
{
}

Chunk& Chunk::operator=(const Chunk& other) // NOLINT(bugprone-unhandled-self-assignment): see below
{
    // Take the new reference and the view before dropping ours: release()
    // clears the view, which is other's own view when assigning to self.
    SharedBytes* block = other.m_block;
    const uint32_t offset = other.m_offset;
    const uint32_t length = other.m_length;
    const uint32_t coded = other.m_coded_bytes;
    if (block)
        block->retain();
    release();
    m_block = block;
    m_offset = offset;
    m_length = length;
    m_coded_bytes = coded;
    copy_format(other);
    return *this;
}

Chunk& Chunk::operator=(Chunk&& other) noexcept
{
    // Without this check, release() would drop the very reference about to be taken over.
    if (this != &other) {
        release();
        m_block = std::exchange(other.m_block, nullptr);
        m_offset = std::exchange(other.m_offset, 0);
        m_length = std::exchange(other.m_length, 0);
        m_coded_bytes = std::exchange(other.m_coded_bytes, 0);
        copy_format(other);
    }
    return *this;
}

Chunk Chunk::sized(uint32_t n)
{
    Chunk chunk;
    chunk.m_block = SharedBytes::create(n);
    chunk.m_length = n;
    return chunk;
}

Chunk Chunk::copy_of(const void* bytes, uint32_t n)
{
    Chunk chunk = sized(n);
    // A zero-size block has no bytes, so the copy is skipped.
    if (n)
        std::memcpy(chunk.m_block->bytes(), bytes, n);
    return chunk;
}

Chunk Chunk::slice(const Chunk& c, uint32_t offset, uint32_t length)
{
    Chunk chunk(c);
    // Example with c's length 100: offset 120 becomes 100 with length 0; offset 40 with length 80
    // gives length 60.
    if (offset > c.m_length)
        offset = c.m_length;
    if (length > c.m_length - offset)
        length = c.m_length - offset;
    chunk.m_offset = c.m_offset + offset;
    chunk.m_length = length;
    // Example: c with 50 coded bytes, sliced at 40 for 60 bytes, keeps min(10, 60) = 10 coded
    // bytes; sliced at 60, it keeps 0.
    chunk.m_coded_bytes = c.m_coded_bytes > offset ? std::min(c.m_coded_bytes - offset, length) : 0;
    return chunk;
}

void Chunk::release()
{
    if (m_block)
        m_block->release();
    m_block = nullptr;
    m_offset = 0;
    m_length = 0;
    m_coded_bytes = 0;
}

uint8_t* Chunk::writable()
{
    if (!m_block)
        return nullptr;
    // Only the view's bytes are copied, so the new block is m_length long and the offset restarts
    // at 0. The other holders keep the old block.
    if (m_block->is_shared()) {
        SharedBytes* own = SharedBytes::create(m_length);
        if (m_length)
            std::memcpy(own->bytes(), m_block->bytes() + m_offset, m_length);
        m_block->release();
        m_block = own;
        m_offset = 0;
    }
    return m_block->bytes() + m_offset;
}

int32_t Chunk::frames() const
{
    int32_t per_frame = bytes_per_frame();
    if (m_length == 0 || per_frame <= 0)
        return 0;
    // For example, 2 channels of 16 bits make 4 bytes per frame, so 1027 bytes hold 256 frames.
    return static_cast<int32_t>(m_length / static_cast<uint32_t>(per_frame));
}

}
