/*
 * Collects coded MP3 bytes in a fixed buffer and writes them to a pelmo::File. The first failed
 * write clears m_ok, and every later chunk is then refused. on_data() and close() run under the
 * sink's lock. close() flushes what remains, runs its work only once, and may remove a file that
 * this writer created and left empty.
 */
#include "audio/FileWriterMP3.h"

#include "pelmo/system/Folders.h"
#include "pelmo/system/Log.h"

#include <cstring>

namespace tonaro {

FileWriterMP3::FileWriterMP3(std::u16string_view path, bool append)
    : m_path(path)
    , m_append(append)
{
    if (append) {
        if (m_file.open(path, pelmo::File::ReadWrite))
            m_file.seek(m_file.size());
    } else {
        m_file.open(path, pelmo::File::Write);
    }
    m_opened = m_file.is_open();
}

FileWriterMP3::FileWriterMP3(pelmo::File file)
    : m_file(std::move(file))
    , m_append(true)
{
    m_opened = m_file.is_open();
}

FileWriterMP3::~FileWriterMP3() { close(); }

bool FileWriterMP3::write_all(const uint8_t* bytes, uint32_t count)
{
    return m_file.write(bytes, count) == count;
}

Flow FileWriterMP3::on_data(const Chunk& chunk)
{
    pelmo::ScopedLock guard(lock());
    if (!m_ok || !m_file.is_open())
        return Flow::Error;
    // Only coded bytes are written: PCM that reached the writer by mistake
    // has none.
    const uint32_t count = chunk.coded_bytes();
    // The buffer is flushed before it would overflow: with 4000 bytes held and a 200-byte chunk,
    // the 4000 are written and the 200 start a fresh buffer.
    if (m_fill + count > buffer_size) {
        m_ok = write_all(m_buffer, m_fill);
        if (!m_ok) {
            pelmo::log() << u"FileWriterMP3::on_data1 error=" << m_file.last_error() << u"\n";
            return Flow::Error;
        }
        m_fill = 0;
    }
    if (count <= buffer_size) {
        if (count)
            std::memcpy(m_buffer + m_fill, chunk.data(), count);
        m_fill += count;
    } else {
        // A chunk larger than the buffer goes straight to the file once the flush has run, so byte
        // order is kept.
        m_ok = write_all(chunk.data(), count);
        if (!m_ok)
            pelmo::log() << u"FileWriterMP3::on_data2 error=" << m_file.last_error() << u"\n";
    }
    return m_ok ? Flow::Ok : Flow::Error;
}

bool FileWriterMP3::close()
{
    pelmo::ScopedLock guard(lock());
    if (m_closed)
        return ok();
    m_closed = true;
    if (m_ok && m_fill > 0 && m_file.is_open()) {
        m_ok = write_all(m_buffer, m_fill);
        if (!m_ok)
            pelmo::log() << u"FileWriterMP3::close error=" << m_file.last_error() << u"\n";
    }
    m_fill = 0;
    if (!m_file.is_open())
        return ok();
    // The size is read after the final flush, so it counts every byte that was written.
    const bool empty = m_file.size() == 0;
    m_file.close();
    // The constructor that takes a File sets m_append, so a file handed in is never deleted by
    // name.
    if (!m_append && empty)
        pelmo::delete_file(m_path);
    return ok();
}

}
