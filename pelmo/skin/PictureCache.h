#pragma once
// The image cache: one decoded image per (scale, archive path, image name),
// shared by every picture that refers to it.

#include <tuple>

#include "pelmo/skin/Image.h"
#include "pelmo/skin/Picture.h"
#include "pelmo/skin/RefCountedCache.h"

namespace pelmo {

struct ImageCacheEntry {
    ImageKey key;
    int references { 0 };
    Image image;
};

// Scale first, then the archive path, then the name, each compared exactly.
struct ImageKeyOrder {
    bool operator()(const ImageKey& a, const ImageKey& b) const
    {
        return std::tie(a.scale, a.archive_path, a.name) < std::tie(b.scale, b.archive_path, b.name);
    }
};

using ImageCache = RefCountedCache<ImageCacheEntry, ImageKeyOrder>;
ImageCache& image_cache();

}
