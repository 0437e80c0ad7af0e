#include "app/ringtone/RingToneAssignment.h"

#include "pelmo/system/Log.h"
#include "pelmo/system/Registry.h"

namespace tonaro {

void assign_ring_tone(std::u16string_view path)
{
    pelmo::log() << u"assign " << path << u"\n";
    // No sound service to ask first: the registry value is the assignment.
    const bool written = pelmo::write_string(ring_tone_key, ring_tone_value, path);
    pelmo::log() << u"assign_ring_tone registry=" << written << u"\n";
}

}
