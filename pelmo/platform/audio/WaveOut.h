#pragma once
// The wave-out device: plays queued PCM buffers through the sound system.
// Buffers are prepared, written (queued) and handed back one by one as
// MM_WOM_DONE (wparam = device, lparam = header) to the thread named at open,
// in the order they were written. MM_WOM_OPEN follows a successful open and
// MM_WOM_CLOSE a close (wparam = device for both); the close notification is
// always the device's last. The sound system converts the given format to
// whatever the hardware takes.

#include "pelmo/platform/window/Messages.h"

#include <cstdint>

namespace pelmo::platform {

using WaveOutHandle = struct WaveOutDevice*;

enum WaveResult : uint32_t {
    WAVE_OK = 0,
    WAVE_ERROR = 1, // the sound system failed
    WAVE_BAD_HANDLE = 5,
    WAVE_BAD_PARAMETER = 11, // a null header, an empty buffer, ...
    WAVE_BAD_FORMAT = 32, // not PCM, or a format no device plays
    WAVE_STILL_PLAYING = 33, // the buffer (or, for close, some buffer) is queued
    WAVE_UNPREPARED = 34, // written without being prepared
};

enum : uint16_t { WAVE_FORMAT_PCM = 1 };

struct WaveFormat {
    uint16_t format_tag { WAVE_FORMAT_PCM };
    uint16_t channels { 0 };
    uint32_t samples_per_second { 0 };
    uint32_t average_bytes_per_second { 0 };
    uint16_t block_align { 0 };
    uint16_t bits_per_sample { 0 };
    uint16_t extra_size { 0 };
};

// Header flags, kept by the device.
enum : uint32_t {
    WAVE_HEADER_DONE = 0x01,
    WAVE_HEADER_PREPARED = 0x02,
    WAVE_HEADER_IN_QUEUE = 0x10,
};

// One buffer. The owner fills data, buffer_length and user; the device
// reads the data from write until it hands the header back, and owns flags.
struct WaveHeader {
    uint8_t* data { nullptr };
    uint32_t buffer_length { 0 };
    uint32_t bytes_recorded { 0 };
    uintptr_t user { 0 };
    uint32_t flags { 0 };
};

// Sets up the sound system once per process; any thread may call it, as
// often as it likes. False when there is no sound system (opening then fails).
bool wave_out_startup();
// Frees what the audio layer keeps for the calling thread (SDL's per-thread
// data); a thread that used wave-out calls it before it ends.
void wave_out_thread_done();

// Opens the default output for 8- or 16-bit PCM of any channel count and
// rate; notifications go to notify_thread. On failure *device is null and
// no notification follows.
WaveResult wave_out_open(WaveOutHandle* device, const WaveFormat& format, ThreadId notify_thread);
WaveResult wave_out_prepare_header(WaveOutHandle device, WaveHeader* header);
WaveResult wave_out_unprepare_header(WaveOutHandle device, WaveHeader* header);
WaveResult wave_out_write(WaveOutHandle device, WaveHeader* header);
// Stops playing and hands every queued buffer back, in order; the position
// returns to 0.
WaveResult wave_out_reset(WaveOutHandle device);
// Fails with WAVE_STILL_PLAYING while buffers are queued. Afterwards the
// handle is gone; MM_WOM_CLOSE follows.
WaveResult wave_out_close(WaveOutHandle device);
// Low 16 bits the left volume, high 16 bits the right; 0xFFFF is full scale.
WaveResult wave_out_set_volume(WaveOutHandle device, uint32_t volume);
// Sample frames played since open (or the last reset).
WaveResult wave_out_get_position(WaveOutHandle device, uint32_t* samples);

// Devices open now, opened and buffers written since the process started,
// and when the latest opened device got its first buffer (steady clock,
// nanoseconds; 0 until it got one). Diagnostics and benchmarks.
struct WaveOutCounts {
    int open_now { 0 };
    uint64_t opened { 0 };
    uint64_t written { 0 };
    int64_t first_write_ns { 0 };
};
WaveOutCounts wave_out_counts();

}
