// MPEG frame headers at every offset of the input, each read as an
// encoder's tag frame too, and the input handed to the MP3 decoder as one
// frame chunk (as the reader hands frames out).

#include "audio/DecoderMP3.h"
#include "audio/readers/FileReaderMP3.h"
#include "audio/readers/Mp3TagFrame.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

// A source that hands out one chunk, then nothing.
class OneChunk : public tonaro::DataSource {
public:
    explicit OneChunk(tonaro::Chunk chunk)
        : m_chunk(std::move(chunk))
    {
    }
    tonaro::Chunk read(int32_t) override
    {
        tonaro::Chunk chunk = m_chunk;
        m_chunk = tonaro::Chunk();
        return chunk;
    }

private:
    tonaro::Chunk m_chunk;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    for (size_t at = 0; at < size; ++at) {
        std::optional<tonaro::FrameHeader> header = tonaro::parse_header(bytes.subspan(at));
        if (header && (header->frame_length <= 0 || header->frame_length > 2881 || header->samples <= 0))
            __builtin_trap(); // the standard's frames are 1 to 2881 bytes
        if (header)
            tonaro::parse_tag_frame(*header, bytes.subspan(at));
    }
    if (size == 0)
        return 0;
    OneChunk source(tonaro::Chunk::copy_of(data, uint32_t(size)));
    tonaro::DecoderMP3 decoder;
    tonaro::connect(source, &decoder);
    for (int i = 0; i < 4; ++i)
        decoder.read(1152);
    tonaro::connect(source, nullptr);
    return 0;
}
