#pragma once
// The device facts the skin loader consults, in the skin's own geometry
// types.

#include "pelmo/platform/draw/Geometry.h"

namespace pelmo {

bool skin_device_is_smartphone();
// The size of the default work area of a screen.
platform::Size skin_default_work_area(platform::Size screen);

}
