#pragma once
// A bounded hand-over of chunks between two threads: one thread pushes
// chunks in (as a DataSink, blocking while the queue is full), another takes
// them out in the same order and pushes them on (as a DataSource) on its
// own thread. The conversion job uses it to decode the second pass ahead
// of the encoder. Either side can end the hand-over: the producer with
// finish(), the consumer with abandon() (later chunks are dropped and a
// producer waiting for room is released).

#include "audio/DataNode.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace tonaro {

class PcmQueue : public DataSink, public DataSource {
public:
    explicit PcmQueue(size_t capacity);

    // Producer side: waits for room, then queues the chunk; once abandoned
    // the chunk is dropped and the answer is Error, so the producer stops.
    Flow on_data(const Chunk& chunk) override;
    // The producer has nothing more; covered says whether its range was
    // covered (false: what is still queued is not wanted).
    void finish(bool covered);

    // Consumer side: the next chunk into *out; false once the producer has
    // finished and nothing wanted is left.
    bool take(Chunk* out);
    // The consumer wants no more chunks.
    void abandon();
    bool abandoned() const;

    // Push only: nothing can be pulled from the queue.
    Chunk read(int32_t) override { return Chunk(); }

private:
    const size_t m_capacity;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Chunk> m_chunks;
    bool m_finished { false };
    bool m_covered { false };
    bool m_abandoned { false };
};

}
