#pragma once
// The two ends of a link between audio nodes. A consumer pulls from its
// upstream DataSource (read); a producer pushes into its downstream
// DataSink (on_data). Each sink owns a recursive lock that guards the link
// and serialises the node's work; a filter's source part shares it.
// Push takes locks upstream to downstream, pull downstream to upstream;
// a chain is driven in one mode only.
//
// In push mode every sink answers each chunk with a Flow, and each node
// that pushes on passes its downstream's answer back up: a write that
// failed at the end of the chain stops the reader that pumps it at the
// very chunk, without anyone polling the writer.

#include "audio/Chunk.h"
#include "audio/Flow.h"
#include "pelmo/system/Lock.h"

#include <cstdint>

namespace tonaro {

class DataSource;

class DataSink {
public:
    virtual Flow on_data(const Chunk&) { return Flow::Ok; }
    virtual ~DataSink();

    DataSource* upstream() const { return m_upstream; }
    pelmo::Lock& lock() { return m_lock; }

private:
    friend void connect(DataSource&, DataSink*);
    friend class DataSource;
    DataSource* m_upstream { nullptr };
    pelmo::Lock m_lock;
};

class DataSource {
public:
    virtual ~DataSource();
    // Up to n units; an empty chunk means there is nothing more to give.
    virtual Chunk read(int32_t n) = 0;

    DataSink* downstream() const { return m_downstream; }

private:
    friend void connect(DataSource&, DataSink*);
    friend class DataSink;
    DataSink* m_downstream { nullptr };
};

// Links source to sink (sink may be null: detaches the source). The sink
// the source fed before loses its upstream; that sink is not told.
void connect(DataSource& source, DataSink* sink);
// Hands the chunk to the source's downstream sink under that sink's lock
// and returns its answer; drops it (Ok) when there is none.
Flow push(DataSource& source, const Chunk& chunk);
// The sink's upstream read(n); an empty chunk (format 0) without upstream.
Chunk pull(DataSink& sink, int32_t n);

}
