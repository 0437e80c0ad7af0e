/*
 * Implements FileReader's shared part under the reader's one recursive lock: the File opened for
 * reading at construction, the open flag, the default end test and the generic pump loop.
 */
#include "audio/readers/FileReader.h"

namespace tonaro {

FileReader::FileReader(std::u16string_view path)
    : m_file(path, pelmo::File::Read)
{
}

FileReader::~FileReader()
{
    pelmo::ScopedLock guard(m_lock);
    m_file.close();
}

bool FileReader::is_open()
{
    pelmo::ScopedLock guard(m_lock);
    return m_open;
}

bool FileReader::is_end()
{
    pelmo::ScopedLock guard(m_lock);
    // The lock is recursive, so a subclass's position() and size() can take it again here.
    return !m_open || position() >= size();
}

void FileReader::set_open(bool open)
{
    pelmo::ScopedLock guard(m_lock);
    m_open = open;
}

bool FileReader::pump(int64_t n)
{
    pelmo::ScopedLock guard(m_lock);
    set_last_flow(Flow::Ok);
    if (!is_open())
        return false;
    const int64_t start = position();
    for (;;) {
        const int64_t before = position();
        // The count runs from the call's start position, so every advance, however large, reduces
        // it: with n = 100, start 0 and position 60, left is 40.
        const int64_t left = n - (before - start);
        if (left < 1)
            return true;
        const int32_t items = pump_request(left);
        if (items == 0)
            return true;
        if (items < 0)
            return false;
        Chunk chunk = read(items);
        if (chunk.empty())
            return false;
        const Flow flow = push(*this, chunk);
        set_last_flow(flow);
        if (flow != Flow::Ok)
            return false;
        // A read that delivered data but did not move on would pump forever.
        if (position() <= before)
            return false;
    }
}

}
