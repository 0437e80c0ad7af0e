#pragma once
// The font cache: one platform font per FontSpec, shared by every Font.

#include "pelmo/skin/Font.h"
#include "pelmo/skin/FontRep.h"
#include "pelmo/skin/RefCountedCache.h"

namespace pelmo {

struct FontCacheEntry {
    FontSpec key;
    int references { 0 };
    FontRep rep;
};

using FontCache = RefCountedCache<FontCacheEntry, std::less<FontSpec>>;
FontCache& font_cache();

}
