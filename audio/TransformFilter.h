#pragma once
// A per-chunk filter (level, fade): each chunk is transformed on its way,
// pushed or pulled; nothing is kept between calls. An empty chunk passes
// through as empty.

#include "audio/DataNode.h"

namespace tonaro {

class TransformFilter : public DataSink, public DataSource {
public:
    ~TransformFilter() override;

    Flow on_data(const Chunk& input) override;
    Chunk read(int32_t n) override;

protected:
    virtual Chunk transform(const Chunk& input) = 0;
};

}
