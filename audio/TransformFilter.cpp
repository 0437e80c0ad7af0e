#include "audio/TransformFilter.h"

namespace tonaro {

TransformFilter::~TransformFilter() = default;

void TransformFilter::on_data(const Chunk& input)
{
    pelmo::ScopedLock guard(lock());
    push(*this, transform(input));
}

Chunk TransformFilter::read(int32_t n)
{
    pelmo::ScopedLock guard(lock());
    return transform(pull(*this, n));
}

}
