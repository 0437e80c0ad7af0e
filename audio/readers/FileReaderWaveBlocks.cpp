#include "audio/readers/FileReaderWaveBlocks.h"

#include <algorithm>

namespace tonaro {

FileReaderWaveBlocks::FileReaderWaveBlocks(std::u16string_view path, std::unique_ptr<WaveFormatBlocks> format,
    int32_t pump_batch)
    : FileReaderWave(path, std::move(format))
    , m_pump_batch(pump_batch)
{
    pelmo::ScopedLock guard(lock());
    StreamFacts facts = this->facts();
    facts.bits = 16;
    const uint32_t per_block = block_format().samples_per_block;
    facts.units_per_second = per_block ? double(block_format().rate) / per_block : 0.0;
    facts.size = size();
    set_facts(facts);
}

FileReaderWaveBlocks::Extent FileReaderWaveBlocks::extent()
{
    const int64_t align = format().block_align;
    const int64_t per_block = block_format().samples_per_block;
    if (align == 0 || per_block == 0)
        return {};
    // The data chunk's bytes that the file holds (its stated size may be 0
    // or too large when a recording was cut short).
    const int64_t data = stated_or_in_file(format().data_size, bytes_after_data_start());
    const int64_t whole = data / align;
    const int64_t rest = data % align;
    const int64_t partial = least_partial_block();
    const int64_t present = whole + (partial > 0 && rest >= partial ? 1 : 0);
    // A fact count that promises more blocks than the data holds would keep
    // is_end false forever while reads come back empty.
    const int64_t counted = block_format().fact_sample_count;
    const int64_t by_fact = (counted + per_block - 1) / per_block;
    Extent extent;
    extent.blocks = std::min(by_fact, present);
    if (extent.blocks == 0)
        return extent;
    const int64_t last = extent.blocks - 1;
    extent.last_bytes = last < whole ? align : rest;
    const int64_t frames = counted - last * per_block;
    extent.last_frames = frames < per_block ? static_cast<int32_t>(frames) : 0;
    return extent;
}

int64_t FileReaderWaveBlocks::size()
{
    pelmo::ScopedLock guard(lock());
    return extent().blocks;
}

int64_t FileReaderWaveBlocks::position()
{
    pelmo::ScopedLock guard(lock());
    return m_next_block;
}

void FileReaderWaveBlocks::seek(int64_t block)
{
    pelmo::ScopedLock guard(lock());
    block = std::max<int64_t>(block, 0);
    if (block == m_next_block)
        return;
    m_next_block = block;
    file().seek(format().data_start + uint64_t(block) * format().block_align);
}

Chunk FileReaderWaveBlocks::read(int32_t blocks)
{
    pelmo::ScopedLock guard(lock());
    if (!is_open())
        return Chunk();
    const int64_t align = format().block_align;
    const Extent stream = extent();
    int64_t count = std::min<int64_t>(blocks, stream.blocks - m_next_block);
    if (align > 0)
        count = std::min(count, max_read_bytes / align);
    if (count <= 0 || align == 0)
        return Chunk();

    // The stream's last block may be shorter in the file than a block.
    const bool reaches_last = m_next_block + count == stream.blocks;
    const int64_t bytes = count * align - (reaches_last ? align - stream.last_bytes : 0);
    Chunk chunk = Chunk::sized(static_cast<uint32_t>(bytes));
    const size_t received = file().read(chunk.writable(), chunk.length());
    if (int64_t(received) == bytes) {
        m_next_block += count;
        label(chunk);
        chunk.last_block_frames = reaches_last ? stream.last_frames : 0;
        return chunk;
    }
    // A short read (the file shrank): whole blocks only, and the next read
    // starts on a block boundary.
    const int64_t full = int64_t(received) / align;
    m_next_block += full;
    file().seek(format().data_start + uint64_t(m_next_block * align));
    chunk = Chunk::slice(chunk, 0, static_cast<uint32_t>(full * align));
    label(chunk);
    return chunk;
}

int32_t FileReaderWaveBlocks::pump_request(int64_t units_left)
{
    return static_cast<int32_t>(std::min<int64_t>(units_left, m_pump_batch));
}

}
