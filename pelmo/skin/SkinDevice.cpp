/*
 * Forwards the skin loader's device questions to the device facts and converts the work area into
 * the skin's own size type.
 */
#include "pelmo/skin/SkinDevice.h"

#include "pelmo/system/DeviceFacts.h"

namespace pelmo {

bool skin_device_is_smartphone() { return is_smartphone(); }

platform::Size skin_default_work_area(platform::Size screen)
{
    WorkArea area = default_work_area(screen.width, screen.height);
    return { area.width, area.height };
}

}
