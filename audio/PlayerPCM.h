#pragma once
// The end of the playback chain: pulls PCM from its upstream node and plays
// it through a sound device. All device work happens in the player's worker
// (PlayerWorker, wired in by the program: the wave-out worker of
// playback/WaveOutPlayer); the user-interface thread only sends commands
// and reads the state. The player's lock guards the worker's state too, so
// relinking its upstream is safe while it plays.

#include "audio/DataNode.h"
#include "audio/PlayerWorker.h"

#include <cstdint>
#include <memory>

namespace tonaro {

class PlayerPCM : public DataSink {
public:
    explicit PlayerPCM(const PlayerWorkerFactory& make_worker);
    // Stops the worker (closing any open device) and waits for it.
    ~PlayerPCM() override;
    PlayerPCM(const PlayerPCM&) = delete;
    PlayerPCM& operator=(const PlayerPCM&) = delete;

    // Data is pulled, never pushed: a push is a programming error.
    Flow on_data(const Chunk& chunk) override;

    // Starts (or keeps) playing what upstream gives; false when the worker
    // could not be told.
    bool play();
    // Stops at once: finished is true on return; the device is reset and
    // closed by the worker.
    bool stop();
    // True once nothing more will play.
    bool is_finished();
    // Frames pulled but not yet played by the device (0 without a device).
    int32_t unplayed_frames();

private:
    std::unique_ptr<PlayerWorker> m_worker;
};

}
