#pragma once
// The engine's player wired to the device layer: a PlayerPCM whose worker
// is the wave-out worker (PlayerThread), which drives the device on a
// message queue of its own. The program and tonaro-cli play through it.

#include "audio/PlayerPCM.h"

namespace tonaro {

class WaveOutPlayer final : public PlayerPCM {
public:
    WaveOutPlayer();
};

}
