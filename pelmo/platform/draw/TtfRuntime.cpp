/*
 * Starts SDL2_ttf once per process through call_once; every later call returns that first result
 * without retrying.
 */
#include "pelmo/platform/draw/TtfRuntime.h"

#include <SDL_ttf.h>
#include <mutex>

namespace pelmo::platform {

bool ensure_ttf()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = TTF_Init() == 0; });
    return ready;
}

}
