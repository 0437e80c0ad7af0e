/*
 * Holds the single process-wide image cache, created on first use.
 */
#include "pelmo/skin/PictureCache.h"

namespace pelmo {

ImageCache& image_cache()
{
    static ImageCache cache;
    return cache;
}

}
