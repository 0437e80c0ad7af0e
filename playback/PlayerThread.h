#pragma once
// The player's worker on the device layer: owns the wave-out device and
// keeps six 200 ms buffers queued, refilling each one as the device hands
// it back. Its message queue
// receives the device's notifications and the player's command (WM_USER),
// so every device call is made from this thread.
//
// States: idle (no device) -> playing (refilling) -> draining (no more
// refills; the device is closed once every buffer is back) -> idle. A
// device is forgotten only after its close notification, the last it
// sends, so its notifications never meet buffers a newer device uses.

#include "audio/Chunk.h"
#include "audio/PlayerWorker.h"
#include "pelmo/platform/audio/WaveOut.h"
#include "pelmo/platform/window/Messages.h"
#include "pelmo/system/Event.h"
#include "pelmo/system/Thread.h"

#include <array>
#include <cstdint>
#include <memory>

namespace tonaro {

class PlayerPCM;

class PlayerThread final : public pelmo::Thread, public PlayerWorker {
public:
    static constexpr int buffer_count = 6;
    static constexpr int buffer_milliseconds = 200;
    static constexpr int32_t pull_frames = 16384;
    static constexpr uint32_t command_message = pelmo::platform::WM_USER;

    explicit PlayerThread(PlayerPCM& owner);
    ~PlayerThread() override;

    // The player's operations (see PlayerPCM).
    bool play() override;
    bool stop() override;
    bool is_finished() override;
    int32_t unplayed_frames() override;
    // Ends the worker and waits for it; the device is reset and closed.
    void shut_down() override;

    // Bytes of each device buffer for a format (0 when the format is unusable).
    static uint32_t buffer_bytes_for(int channels, int bits, int rate);

protected:
    void run() override;

private:
    enum class State { Idle = 0, Playing = 1, Draining = 2 };

    bool post_command();
    void handle(const pelmo::platform::Message& message);
    void on_command();
    void on_open(pelmo::platform::WaveOutHandle device);
    void on_done(pelmo::platform::WaveOutHandle device, pelmo::platform::WaveHeader* header);
    void on_close();

    void open_device();
    bool fill();
    bool submit(pelmo::platform::WaveHeader& header, uint32_t length);
    void refill_or_drain();
    void close_when_drained();
    void release();
    void give_up();
    bool any_queued() const;
    bool is_device_format(const Chunk& chunk) const;

    PlayerPCM& m_owner;
    pelmo::Event m_ready { pelmo::Event::Reset::Manual };
    bool m_started { false };
    pelmo::platform::ThreadId m_thread_id { 0 };

    // Everything below is guarded by the owner's lock.
    pelmo::platform::WaveOutHandle m_device { nullptr };
    bool m_closing { false }; // closed, waiting for its close notification
    bool m_failed { false }; // the device refused a buffer
    int m_channels { 0 };
    int m_bits { 0 };
    int m_rate { 0 };
    std::array<pelmo::platform::WaveHeader, buffer_count> m_headers {};
    std::array<std::unique_ptr<uint8_t[]>, buffer_count> m_blocks;
    uint32_t m_buffer_bytes { 0 };
    Chunk m_current;
    int64_t m_frames { 0 };
    State m_state { State::Idle };
    bool m_play { false };
    bool m_restart { false };
    bool m_finished { true };
    double m_volume { 1.0 };
};

}
