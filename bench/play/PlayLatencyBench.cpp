// Time from PlayerPCM::play to the first buffer written to the wave-out
// device, against the floor: opening the device and writing one buffer
// directly on the calling thread. Target: <= 30 ms.
// SDL_AUDIODRIVER picks the sound system (dummy when unset).

#include "pelmo/platform/audio/WaveOut.h"
#include "pelmo/platform/window/Messages.h"
#include "playback/WaveOutPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace tonaro;
using namespace pelmo::platform;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int rate = 44100;
constexpr int runs = 25;

// An endless 440 Hz stereo tone.
class ToneSource : public DataSource {
public:
    Chunk read(int32_t n) override
    {
        Chunk chunk = Chunk::sized(static_cast<uint32_t>(n) * 4);
        auto* samples = reinterpret_cast<int16_t*>(chunk.writable());
        for (int32_t i = 0; i < n; ++i, ++m_frame) {
            auto v = static_cast<int16_t>(8000 * std::sin(m_frame * 2 * M_PI * 440 / rate));
            samples[2 * i] = samples[2 * i + 1] = v;
        }
        chunk.set_format(2, 16, rate);
        return chunk;
    }

private:
    int64_t m_frame { 0 };
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void wait_until_closed()
{
    while (wave_out_counts().open_now != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

int64_t now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Waits (sleeping, so this thread's own scheduling does not count) until
// the device opened after `opened` got its first buffer; its time in ms
// after `start_ns`, or -1 when the player finished without one.
double first_write_after(PlayerPCM& player, uint64_t opened, int64_t start_ns)
{
    for (;;) {
        WaveOutCounts counts = wave_out_counts();
        if (counts.opened > opened && counts.first_write_ns != 0)
            return (counts.first_write_ns - start_ns) / 1e6;
        if (player.is_finished())
            return -1;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

double player_latency(PlayerPCM& player)
{
    const uint64_t opened = wave_out_counts().opened;
    const int64_t start = now_ns();
    if (!player.play())
        return -1;
    double latency = first_write_after(player, opened, start);
    player.stop();
    wait_until_closed();
    return latency;
}

// stop() then play() at once while a device plays: the old device is
// closed (the sound system drains it) before the new one opens.
double restart_latency(PlayerPCM& player)
{
    const uint64_t first = wave_out_counts().opened;
    player.play();
    first_write_after(player, first, now_ns());
    const uint64_t opened = wave_out_counts().opened;
    player.stop();
    const int64_t start = now_ns();
    player.play();
    double latency = first_write_after(player, opened, start);
    player.stop();
    wait_until_closed();
    return latency;
}

double device_floor()
{
    std::vector<uint8_t> block(35280, 0);
    WaveFormat format;
    format.channels = 2;
    format.bits_per_sample = 16;
    format.samples_per_second = rate;
    format.block_align = 4;
    format.average_bytes_per_second = rate * 4;
    WaveHeader header;
    header.data = block.data();
    header.buffer_length = static_cast<uint32_t>(block.size());
    WaveOutHandle device = nullptr;
    auto start = Clock::now();
    if (wave_out_open(&device, format, current_thread_id()) != WAVE_OK)
        return -1;
    wave_out_prepare_header(device, &header);
    wave_out_write(device, &header);
    double latency = ms(Clock::now() - start);
    wave_out_reset(device);
    wave_out_unprepare_header(device, &header);
    wave_out_close(device);
    Message message;
    while (peek_message(message, true)) { }
    return latency;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}

int main()
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ensure_message_queue();
    ToneSource tone;
    WaveOutPlayer player;
    connect(tone, &player);
    std::vector<double> played, floor, restarted;
    for (int i = 0; i < runs; ++i) {
        double p = player_latency(player);
        double f = device_floor();
        if (p < 0 || f < 0) {
            std::fprintf(stderr, "bench_play_latency: no audio device (SDL_AUDIODRIVER=%s)\n",
                std::getenv("SDL_AUDIODRIVER"));
            return 1;
        }
        played.push_back(p);
        floor.push_back(f);
        restarted.push_back(restart_latency(player));
    }
    const double p = median(played);
    const double f = median(floor);
    const double worst = *std::max_element(played.begin(), played.end());
    std::printf("play -> first buffer written (driver %s): median %.2f ms, max %.2f ms over %d runs (target "
                "<= 30 ms)\n",
        std::getenv("SDL_AUDIODRIVER"), p, worst, runs);
    std::printf("device open + write alone:                   median %.2f ms; ratio %.2f\n", f,
        f > 0 ? p / f : 0.0);
    std::printf("stop then play at once (old device closed first): median %.2f ms\n", median(restarted));
    return worst <= 30.0 ? 0 : 1;
}
