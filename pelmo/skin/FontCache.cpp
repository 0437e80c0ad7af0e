#include "pelmo/skin/FontCache.h"

namespace pelmo {

// Gives the single font cache, a function-local static created on the first call.
FontCache& font_cache()
{
    static FontCache cache;
    return cache;
}

}
