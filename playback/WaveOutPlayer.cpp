/*
 * Gives PlayerPCM a factory that builds a PlayerThread worker for it.
 */
#include "playback/WaveOutPlayer.h"

#include "playback/PlayerThread.h"

namespace tonaro {

WaveOutPlayer::WaveOutPlayer()
    : PlayerPCM([](PlayerPCM& player) { return std::make_unique<PlayerThread>(player); })
{
}

}
