#pragma once
// Narrows a device context's clip to a rectangle (logical coordinates) for
// the scope's lifetime and puts the previous clip back afterwards.

#include "pelmo/platform/draw/DeviceContext.h"

namespace pelmo {

class ClipScope {
public:
    ClipScope(platform::DeviceContext& dc, const platform::Rect& rect)
        : m_dc(dc)
        , m_had_clip(dc.has_clip())
        , m_saved(dc.clip())
    {
        dc.intersect_clip(rect);
    }
    ~ClipScope()
    {
        if (m_had_clip)
            m_dc.set_clip(m_saved);
        else
            m_dc.clear_clip();
    }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    platform::DeviceContext& m_dc;
    bool m_had_clip;
    platform::Rect m_saved;
};

}
