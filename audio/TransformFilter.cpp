/*
 * Runs transform on each chunk under the node's lock, whether the chunk is pushed in or pulled
 * out.
 */
#include "audio/TransformFilter.h"

namespace tonaro {

TransformFilter::~TransformFilter() = default;

Flow TransformFilter::on_data(const Chunk& input)
{
    pelmo::ScopedLock guard(lock());
    return push(*this, transform(input));
}

Chunk TransformFilter::read(int32_t n)
{
    pelmo::ScopedLock guard(lock());
    return transform(pull(*this, n));
}

}
