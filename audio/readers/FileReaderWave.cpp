#include "audio/readers/FileReaderWave.h"

#include <algorithm>
#include <climits>

namespace tonaro {

FileReaderWave::FileReaderWave(std::u16string_view path, std::unique_ptr<WaveFormat> format)
    : FileReader(path)
    , m_format(std::move(format))
{
    pelmo::ScopedLock guard(lock());
    m_valid = m_format->parse(file());
}

bool FileReaderWave::is_open()
{
    pelmo::ScopedLock guard(lock());
    return m_valid;
}

int FileReaderWave::channels()
{
    pelmo::ScopedLock guard(lock());
    return m_format->channels;
}

int FileReaderWave::rate()
{
    pelmo::ScopedLock guard(lock());
    return static_cast<int>(std::min<uint32_t>(m_format->rate, INT_MAX));
}

int FileReaderWave::bitrate()
{
    pelmo::ScopedLock guard(lock());
    return static_cast<int>(std::min<int64_t>(int64_t(m_format->average_bytes_per_second) * 8, INT_MAX));
}

int64_t FileReaderWave::bytes_after_data_start()
{
    return std::max<int64_t>(int64_t(file().size()) - m_format->data_start, 0);
}

}
