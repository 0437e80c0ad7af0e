#pragma once
// What plays a PlayerPCM's data: a worker that owns a sound device and
// pulls PCM through the player (pull(player, n), under the player's lock).
// The engine holds the player only; the program wires the worker in (the
// device layer's wave-out worker, playback/PlayerThread), so the engine
// builds and runs without the device layer.
//
// The player's operations are the worker's (see PlayerPCM); every one is
// called on the user-interface thread.

#include <cstdint>
#include <functional>
#include <memory>

namespace tonaro {

class PlayerPCM;

class PlayerWorker {
public:
    virtual ~PlayerWorker() = default;

    virtual bool play() = 0;
    virtual bool stop() = 0;
    virtual bool is_finished() = 0;
    virtual int32_t unplayed_frames() = 0;
    // Ends the worker and waits for it (the player's destructor calls it).
    virtual void shut_down() = 0;
};

// Makes the worker of a player that is being built (its DataSink part is
// ready: the worker may take its lock and pull from it at once).
using PlayerWorkerFactory = std::function<std::unique_ptr<PlayerWorker>(PlayerPCM&)>;

}
