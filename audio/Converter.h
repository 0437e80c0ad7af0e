#pragma once
// A decoder node: coded chunks in, PCM out. In pull mode it keeps one
// converted block pending and hands it out in slices, never more than one
// converted input per read; in push mode it converts and pushes at once.

#include "audio/DataNode.h"

namespace tonaro {

class Converter : public DataSource, public DataSink {
public:
    ~Converter() override;

    // At most n frames of the pending converted block; converts the next
    // input only when nothing is pending. Empty only when upstream is dry.
    Chunk read(int32_t n) override;
    Flow on_data(const Chunk& input) override;

protected:
    // One coded input -> PCM (may be empty, e.g. a frame that fails).
    virtual Chunk convert(const Chunk& input) = 0;
    // How many upstream units to ask for to make n output frames.
    virtual int32_t input_units(int32_t frames) = 0;

    // Drops converted PCM not yet handed out (after a seek upstream).
    void discard_pending();

private:
    Chunk m_pending;
};

}
