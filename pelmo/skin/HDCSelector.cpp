#include "pelmo/skin/HDCSelector.h"

#include "pelmo/system/FatalError.h"

namespace pelmo {

HDCSelector::HDCSelector(const platform::DeviceContext&, const platform::Bitmap* bitmap)
{
    if (!bitmap)
        return;
    if (!bitmap->is_valid())
        fatal_error(u"Failed to select bitmap into context", u"HDCSelector::HDCSelector");
    // Selection never writes through the context; the transfers only read it.
    m_previous = m_context.select_bitmap(const_cast<platform::Bitmap*>(bitmap));
    m_selected = true;
}

HDCSelector::~HDCSelector()
{
    if (m_selected)
        m_context.select_bitmap(m_previous);
}

}
