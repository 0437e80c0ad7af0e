#include "audio/DataNode.h"

namespace tonaro {

DataSink::~DataSink()
{
    // A sink that goes away unlinks itself so its source never calls it.
    pelmo::ScopedLock guard(m_lock);
    if (m_upstream && m_upstream->m_downstream == this)
        m_upstream->m_downstream = nullptr;
    m_upstream = nullptr;
}

DataSource::~DataSource()
{
    if (m_downstream)
        connect(*this, nullptr);
}

void connect(DataSource& source, DataSink* sink)
{
    if (DataSink* old = source.m_downstream) {
        pelmo::ScopedLock guard(old->m_lock);
        if (old->m_upstream == &source)
            old->m_upstream = nullptr;
        source.m_downstream = nullptr;
    }
    if (!sink)
        return;
    pelmo::ScopedLock guard(sink->m_lock);
    // The sink's previous source would otherwise keep a link to it that
    // outlives the sink; cut it (that source is not told otherwise).
    if (sink->m_upstream && sink->m_upstream != &source && sink->m_upstream->m_downstream == sink)
        sink->m_upstream->m_downstream = nullptr;
    sink->m_upstream = &source;
    source.m_downstream = sink;
}

Flow push(DataSource& source, const Chunk& chunk)
{
    DataSink* sink = source.downstream();
    if (!sink)
        return Flow::Ok;
    pelmo::ScopedLock guard(sink->lock());
    return sink->on_data(chunk);
}

Chunk pull(DataSink& sink, int32_t n)
{
    DataSource* source = sink.upstream();
    if (!source)
        return Chunk();
    return source->read(n);
}

}
