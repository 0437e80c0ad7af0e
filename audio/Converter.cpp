/*
 * Converts pulled input on demand or pushed input at once, each under the node's recursive lock,
 * so read, on_data and discard_pending never interleave on m_pending.
 */
#include "audio/Converter.h"

#include <algorithm>

namespace tonaro {

Converter::~Converter() = default;

Chunk Converter::read(int32_t n)
{
    pelmo::ScopedLock guard(lock());
    // An empty conversion does not end the read: the next input is pulled, and only empty upstream
    // input leaves the loop.
    while (m_pending.empty()) {
        Chunk input = pull(*this, input_units(n));
        if (input.empty())
            break;
        m_pending = convert(input);
    }
    // In 64 bits: n frames of a wide format can exceed 32 bits of bytes.
    int64_t wanted = n > 0 ? int64_t(n) * m_pending.bytes_per_frame() : 0;
    // For example, n = 100 at 4 bytes per frame asks for 400 bytes; from 1000 pending, 400 go out
    // and 600 stay.
    const uint32_t bytes = static_cast<uint32_t>(std::clamp<int64_t>(wanted, 0, m_pending.length()));
    Chunk result = Chunk::slice(m_pending, 0, bytes);
    m_pending = Chunk::slice(m_pending, bytes, m_pending.length() - bytes);
    return result;
}

Flow Converter::on_data(const Chunk& input)
{
    pelmo::ScopedLock guard(lock());
    return push(*this, convert(input));
}

void Converter::discard_pending()
{
    pelmo::ScopedLock guard(lock());
    m_pending.release();
}

}
