#pragma once
// Internal to the device layer: SDL2_ttf started once, on first use, from
// whichever thread asks first. It is never shut down, so fonts held by
// process-wide caches may be closed at any time, even during exit.

namespace pelmo::platform {

bool ensure_ttf();

}
