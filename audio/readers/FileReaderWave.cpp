/*
 * Builds the state the WAVE readers share. The constructor parses the header under the lock and
 * marks the reader open only if the parse succeeds. It then seeds the facts from the header. The
 * helpers give the data length that subclasses report as their size.
 */
#include "audio/readers/FileReaderWave.h"

#include <algorithm>
#include <climits>

namespace tonaro {

FileReaderWave::FileReaderWave(std::u16string_view path, std::unique_ptr<WaveFormat> format)
    : FileReader(path)
    , m_format(std::move(format))
{
    pelmo::ScopedLock guard(lock());
    set_open(m_format->parse(file()));
    StreamFacts facts;
    facts.channels = m_format->channels;
    facts.rate = static_cast<int>(std::min<uint32_t>(m_format->rate, INT_MAX));
    facts.bitrate
        = static_cast<int>(std::min<int64_t>(int64_t(m_format->average_bytes_per_second) * 8, INT_MAX));
    set_facts(facts);
}

int64_t FileReaderWave::bytes_after_data_start()
{
    return std::max<int64_t>(int64_t(file().size()) - int64_t(m_format->data_start), 0);
}

int64_t FileReaderWave::stated_or_in_file(uint32_t stated, int64_t in_file)
{
    // Stated 0 gives in_file, and stated 1000 with 600 bytes in the file gives 600.
    if (stated == 0 || stated == UINT32_MAX)
        return in_file;
    return std::min<int64_t>(stated, in_file);
}

}
