/*
 * Builds a Failure from an errno value, with empty text for 0.
 */
#include "pelmo/system/Failure.h"

#include "pelmo/system/Text.h"

#include <cstring>

namespace pelmo {

Failure Failure::from_errno(int error)
{
    return { error, error ? from_utf8(std::strerror(error)) : std::u16string() };
}

}
