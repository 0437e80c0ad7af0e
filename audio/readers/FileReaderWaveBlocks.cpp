#include "audio/readers/FileReaderWaveBlocks.h"

#include <algorithm>

namespace tonaro {

FileReaderWaveBlocks::FileReaderWaveBlocks(std::u16string_view path, std::unique_ptr<WaveFormat> format,
    int32_t pump_batch)
    : FileReaderWave(path, std::move(format))
    , m_pump_batch(pump_batch)
{
}

bool FileReaderWaveBlocks::is_end()
{
    pelmo::ScopedLock guard(lock());
    return !is_open() || position() >= size();
}

int32_t FileReaderWaveBlocks::size()
{
    pelmo::ScopedLock guard(lock());
    const int64_t align = format().block_align;
    const int64_t per_block = samples_per_block();
    if (align == 0 || per_block == 0)
        return 0;
    // A fact count that promises more blocks than the data holds would keep
    // is_end false forever while reads come back empty.
    const int64_t blocks = std::min<int64_t>(fact_sample_count() / per_block, bytes_after_data_start() / align);
    return static_cast<int32_t>(std::min<int64_t>(blocks, INT32_MAX));
}

int32_t FileReaderWaveBlocks::position()
{
    pelmo::ScopedLock guard(lock());
    return m_next_block;
}

void FileReaderWaveBlocks::seek(int32_t block)
{
    pelmo::ScopedLock guard(lock());
    block = std::max(block, 0);
    if (block == m_next_block)
        return;
    m_next_block = block;
    const int64_t offset = format().data_start + int64_t(block) * format().block_align;
    file().seek(static_cast<uint32_t>(std::min<int64_t>(offset, UINT32_MAX)));
}

double FileReaderWaveBlocks::units_per_second()
{
    pelmo::ScopedLock guard(lock());
    const uint32_t per_block = samples_per_block();
    return per_block ? double(format().rate) / per_block : 0.0;
}

Chunk FileReaderWaveBlocks::read(int32_t blocks)
{
    pelmo::ScopedLock guard(lock());
    if (!is_open())
        return Chunk();
    const int64_t align = format().block_align;
    int64_t count = std::min<int64_t>(blocks, int64_t(size()) - m_next_block);
    if (align > 0)
        count = std::min(count, max_read_bytes / align);
    if (count <= 0 || align == 0)
        return Chunk();

    Chunk chunk = Chunk::sized(static_cast<uint32_t>(count * align));
    const size_t received = file().read(chunk.writable(), chunk.length());
    const int64_t full = int64_t(received) / align;
    m_next_block += static_cast<int32_t>(full);
    if (int64_t(received) != full * align) {
        // Start the next read on a block boundary.
        file().seek(static_cast<uint32_t>(format().data_start + int64_t(m_next_block) * align));
    }
    chunk = Chunk::slice(chunk, 0, static_cast<uint32_t>(full * align));
    label(chunk);
    return chunk;
}

int32_t FileReaderWaveBlocks::pump_request(int32_t units_left)
{
    return std::min(units_left, m_pump_batch);
}

}
