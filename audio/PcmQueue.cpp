#include "audio/PcmQueue.h"

namespace tonaro {

PcmQueue::PcmQueue(size_t capacity)
    : m_capacity(capacity ? capacity : 1)
{
}

Flow PcmQueue::on_data(const Chunk& chunk)
{
    std::unique_lock guard(m_mutex);
    // A full queue is refilled only once half of it has been taken, so the
    // two threads wake each other once per half queue, not per chunk.
    if (m_chunks.size() >= m_capacity)
        m_changed.wait(guard, [this] { return m_abandoned || m_chunks.size() <= m_capacity / 2; });
    if (m_abandoned)
        return Flow::Error;
    m_chunks.push_back(chunk);
    if (m_chunks.size() == 1)
        m_changed.notify_all();
    return Flow::Ok;
}

void PcmQueue::finish(bool covered)
{
    std::lock_guard guard(m_mutex);
    m_finished = true;
    m_covered = covered;
    if (!covered)
        m_chunks.clear();
    m_changed.notify_all();
}

bool PcmQueue::take(Chunk* out)
{
    std::unique_lock guard(m_mutex);
    m_changed.wait(guard, [this] { return m_abandoned || m_finished || !m_chunks.empty(); });
    if (m_abandoned || m_chunks.empty())
        return false;
    *out = std::move(m_chunks.front());
    m_chunks.pop_front();
    if (m_chunks.size() == m_capacity / 2)
        m_changed.notify_all();
    return true;
}

void PcmQueue::abandon()
{
    std::lock_guard guard(m_mutex);
    m_abandoned = true;
    m_chunks.clear();
    m_changed.notify_all();
}

bool PcmQueue::abandoned() const
{
    std::lock_guard guard(m_mutex);
    return m_abandoned;
}

}
