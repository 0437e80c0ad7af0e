/*
 * Plays PCM through SDL audio behind a wave-out interface of handles, headers and thread messages.
 * wave_out_open checks the format, opens an SDL device whose callback pulls bytes from the
 * device's queue of headers, registers the device in a global set, posts MM_WOM_OPEN and unpauses
 * it. Callers prepare a header, write it to queue it, and get MM_WOM_DONE on their notify thread
 * as each buffer is played out or reset away; close is refused while buffers remain queued. The
 * queue, offset, frame count and volume are shared with the callback under the device's mutex, and
 * every handle is looked up in the global set first.
 */
#include "pelmo/platform/audio/WaveOut.h"

#include "pelmo/system/Log.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <unordered_set>

namespace pelmo::platform {

// SDL plays up to eight channels; wider PCM keeps its first two (the front
// pair in WAVE channel order).
static constexpr int max_device_channels = 8;
// Left gain sits in the low 16 bits and right in the high 16; all bits set means both at 0xFFFF,
// and the callback then skips scaling.
static constexpr uint32_t full_volume = 0xFFFFFFFF;

struct WaveOutDevice {
    SDL_AudioDeviceID sdl_device { 0 };
    // Receives MM_WOM_OPEN, MM_WOM_DONE and MM_WOM_CLOSE for this device.
    ThreadId notify_thread { 0 };
    int bytes_per_sample { 0 };
    int in_channels { 0 };
    // Equal to in_channels for up to eight channels, otherwise 2; copy_queued drops the rest of
    // each frame.
    int out_channels { 0 };
    // SDL's silence value for the opened format, used to pad whatever the queue cannot fill.
    uint8_t silence { 0 };

    // Everything below is shared with the sound system's thread.
    std::mutex lock;
    std::deque<WaveHeader*> queue;
    uint32_t head_offset { 0 }; // bytes of queue.front() already played
    // Frames handed to SDL since open or the last reset.
    uint64_t played_frames { 0 };
    uint32_t volume { full_volume };
    // Set by the first write only, so that write alone stamps g_first_write_ns.
    bool written_any { false };
};

namespace {

std::mutex g_devices_lock;
// Handles of open devices; a handle not found here is refused with WAVE_BAD_HANDLE.
std::unordered_set<WaveOutDevice*> g_devices;
uint64_t g_opened { 0 };
std::atomic<uint64_t> g_written { 0 };
// Steady-clock nanoseconds of the first write after the latest open, 0 until then.
std::atomic<int64_t> g_first_write_ns { 0 };

WaveOutDevice* live(WaveOutHandle device)
{
    std::lock_guard guard(g_devices_lock);
    return g_devices.contains(device) ? device : nullptr;
}

// Hands the front buffer back; called under the device's lock so that
// notifications keep the order of the queue.
void finish_front(WaveOutDevice& device)
{
    WaveHeader* header = device.queue.front();
    device.queue.pop_front();
    device.head_offset = 0;
    // IN_QUEUE is cleared and DONE set before the message is posted, so the receiver finds the
    // header free to unprepare or write again.
    header->flags = (header->flags & ~WAVE_HEADER_IN_QUEUE) | WAVE_HEADER_DONE;
    post_thread_message(device.notify_thread, MM_WOM_DONE, reinterpret_cast<uintptr_t>(&device),
        reinterpret_cast<intptr_t>(header));
}

// Scales written bytes in place: 16-bit samples are signed, 8-bit ones centred on 128, even
// channel positions take the left gain and odd ones the right. With volume 0x8000FFFF in 16-bit
// stereo a left sample of 1000 stays 1000 and a right one becomes 1000 * 0x8000 / 0xFFFF = 500.
void apply_volume(const WaveOutDevice& device, uint8_t* out, int bytes)
{
    const int64_t left = device.volume & 0xFFFF;
    const int64_t right = device.volume >> 16;
    const int channels = device.out_channels;
    if (device.bytes_per_sample == 2) {
        int count = bytes / 2;
        for (int i = 0; i < count; ++i) {
            int16_t sample;
            std::memcpy(&sample, out + 2 * i, 2);
            int64_t gain = (i % channels) % 2 == 0 ? left : right;
            sample = static_cast<int16_t>(sample * gain / 0xFFFF);
            std::memcpy(out + 2 * i, &sample, 2);
        }
        return;
    }
    for (int i = 0; i < bytes; ++i) {
        int64_t gain = (i % channels) % 2 == 0 ? left : right;
        // out[i] - 128 lies in -128..127 and gain is at most 0xFFFF, so the result stays within
        // 0..255.
        out[i] = static_cast<uint8_t>((out[i] - 128) * gain / 0xFFFF + 128);
    }
}

// Copies queued PCM into the sound system's buffer, frame by frame when
// channels have to be dropped.
int copy_queued(WaveOutDevice& device, uint8_t* out, int length)
{
    // Frame sizes in bytes; they differ only when channels are dropped, e.g. 10-channel 16-bit
    // gives 20 in and 4 out.
    const int in_frame = device.in_channels * device.bytes_per_sample;
    const int out_frame = device.out_channels * device.bytes_per_sample;
    int written = 0;
    while (written < length && !device.queue.empty()) {
        WaveHeader* header = device.queue.front();
        // The min keeps left from wrapping below zero should head_offset pass the buffer's length.
        uint32_t left = header->buffer_length - std::min(device.head_offset, header->buffer_length);
        const uint8_t* in = header->data + device.head_offset;
        if (in_frame == out_frame) {
            uint32_t n = std::min<uint32_t>(left, static_cast<uint32_t>(length - written));
            std::memcpy(out + written, in, n);
            written += static_cast<int>(n);
            device.head_offset += n;
            left -= n;
        } else {
            // Copying the first out_frame bytes of each input frame keeps the first two channels
            // and skips the rest.
            while (left >= static_cast<uint32_t>(in_frame) && written + out_frame <= length) {
                std::memcpy(out + written, in, static_cast<size_t>(out_frame));
                written += out_frame;
                in += in_frame;
                device.head_offset += static_cast<uint32_t>(in_frame);
                left -= static_cast<uint32_t>(in_frame);
            }
            if (left < static_cast<uint32_t>(in_frame))
                left = 0; // a torn last frame is not played
        }
        // A buffer only partly copied stays at the front, with head_offset marking where the next
        // callback resumes.
        if (left == 0)
            finish_front(device);
    }
    return written;
}

// Runs on SDL's audio thread. What the queue cannot supply is filled with silence, and only
// written bytes count as played: asked for 4096 bytes with 1000 written in 16-bit stereo,
// played_frames grows by 1000 / 4 = 250.
void SDLCALL fill_callback(void* user, Uint8* out, int length)
{
    auto& device = *static_cast<WaveOutDevice*>(user);
    std::lock_guard guard(device.lock);
    int written = copy_queued(device, out, length);
    // Only the written bytes are scaled, so the silence padding is left as SDL gave it.
    if (device.volume != full_volume)
        apply_volume(device, out, written);
    std::memset(out + written, device.silence, static_cast<size_t>(length - written));
    device.played_frames += static_cast<uint64_t>(written / (device.out_channels * device.bytes_per_sample));
}

bool is_playable(const WaveFormat& format)
{
    // Accepts only 8- or 16-bit integer PCM at 1 to 1,000,000 Hz whose block_align matches
    // channels times sample bytes, e.g. 4 for 16-bit stereo.
    return format.format_tag == WAVE_FORMAT_PCM
        && (format.bits_per_sample == 8 || format.bits_per_sample == 16) && format.channels >= 1
        && format.samples_per_second >= 1 && format.samples_per_second <= 1'000'000
        && format.block_align == format.channels * format.bits_per_sample / 8;
}

// About 10 ms per callback, as a power of two: a closing device waits for
// two of them to drain, and a restart waits for the close.
Uint16 callback_frames(uint32_t rate)
{
    // Doubles from 256 until at least a hundredth of the rate or 8192: 44100 Hz wants 441 and gets
    // 512, while 1,000,000 Hz wants 10000 and stops at 8192.
    uint32_t frames = 256;
    while (frames < rate / 100 && frames < 8192)
        frames *= 2;
    return static_cast<Uint16>(frames);
}

}

bool wave_out_startup()
{
    // A static local: the audio subsystem is initialised once per process, and a failure is
    // remembered for every later call.
    static const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return started;
}

// Frees SDL's thread-local data for the calling thread.
void wave_out_thread_done() { SDL_TLSCleanup(); }

WaveResult wave_out_open(WaveOutHandle* handle, const WaveFormat& format, ThreadId notify_thread)
{
    if (!handle)
        return WAVE_BAD_PARAMETER;
    *handle = nullptr;
    if (!is_playable(format))
        return WAVE_BAD_FORMAT;
    if (!wave_out_startup()) {
        log() << u"wave_out_open SDL_InitSubSystem: " << SDL_GetError() << u"\n";
        return WAVE_ERROR;
    }

    auto* device = new WaveOutDevice;
    device->notify_thread = notify_thread;
    device->bytes_per_sample = format.bits_per_sample / 8;
    device->in_channels = format.channels;
    // More than eight channels play as stereo; up to eight play as given.
    device->out_channels = format.channels > max_device_channels ? 2 : format.channels;

    SDL_AudioSpec wanted {};
    wanted.freq = static_cast<int>(format.samples_per_second);
    wanted.format = format.bits_per_sample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    wanted.channels = static_cast<Uint8>(device->out_channels);
    wanted.samples = callback_frames(format.samples_per_second);
    wanted.callback = fill_callback;
    wanted.userdata = device;
    SDL_AudioSpec obtained {};
    // No allowed changes: the sound system converts to what the hardware takes.
    device->sdl_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device->sdl_device == 0) {
        log() << u"wave_out_open SDL_OpenAudioDevice: " << SDL_GetError() << u"\n";
        delete device;
        return WAVE_ERROR;
    }
    device->silence = obtained.silence;
    {
        std::lock_guard guard(g_devices_lock);
        g_devices.insert(device);
        ++g_opened;
        // Each open clears the stamp, so wave_out_counts reports the next first write by any
        // device.
        g_first_write_ns.store(0);
    }
    *handle = device;
    post_thread_message(notify_thread, MM_WOM_OPEN, reinterpret_cast<uintptr_t>(device), 0);
    // Unpausing comes last because SDL opens devices paused: the callback cannot run before
    // silence is set, the handle registered and MM_WOM_OPEN posted.
    SDL_PauseAudioDevice(device->sdl_device, 0);
    return WAVE_OK;
}

WaveResult wave_out_prepare_header(WaveOutHandle handle, WaveHeader* header)
{
    WaveOutDevice* device = live(handle);
    if (!device)
        return WAVE_BAD_HANDLE;
    if (!header || !header->data)
        return WAVE_BAD_PARAMETER;
    std::lock_guard guard(device->lock);
    // A queued header cannot be prepared again; finish_front clears the flag when it hands the
    // buffer back.
    if (header->flags & WAVE_HEADER_IN_QUEUE)
        return WAVE_STILL_PLAYING;
    header->flags |= WAVE_HEADER_PREPARED;
    return WAVE_OK;
}

WaveResult wave_out_unprepare_header(WaveOutHandle handle, WaveHeader* header)
{
    WaveOutDevice* device = live(handle);
    if (!device)
        return WAVE_BAD_HANDLE;
    if (!header)
        return WAVE_BAD_PARAMETER;
    std::lock_guard guard(device->lock);
    if (header->flags & WAVE_HEADER_IN_QUEUE)
        return WAVE_STILL_PLAYING;
    header->flags &= ~WAVE_HEADER_PREPARED;
    return WAVE_OK;
}

WaveResult wave_out_write(WaveOutHandle handle, WaveHeader* header)
{
    WaveOutDevice* device = live(handle);
    if (!device)
        return WAVE_BAD_HANDLE;
    if (!header)
        return WAVE_BAD_PARAMETER;
    std::lock_guard guard(device->lock);
    // A header must be prepared and not already queued; queuing it clears DONE, so DONE reports
    // only this pass.
    if (!(header->flags & WAVE_HEADER_PREPARED))
        return WAVE_UNPREPARED;
    if (header->flags & WAVE_HEADER_IN_QUEUE)
        return WAVE_STILL_PLAYING;
    header->flags = (header->flags & ~WAVE_HEADER_DONE) | WAVE_HEADER_IN_QUEUE;
    device->queue.push_back(header);
    g_written.fetch_add(1, std::memory_order_relaxed);
    if (!device->written_any) {
        device->written_any = true;
        auto now = std::chrono::steady_clock::now().time_since_epoch();
        g_first_write_ns.store(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    }
    return WAVE_OK;
}

WaveResult wave_out_reset(WaveOutHandle handle)
{
    WaveOutDevice* device = live(handle);
    if (!device)
        return WAVE_BAD_HANDLE;
    std::lock_guard guard(device->lock);
    // Every queued buffer, a partly played front included, is handed back with MM_WOM_DONE in
    // queue order, and the position restarts at 0.
    while (!device->queue.empty())
        finish_front(*device);
    device->played_frames = 0;
    return WAVE_OK;
}

WaveResult wave_out_close(WaveOutHandle handle)
{
    WaveOutDevice* device = live(handle);
    if (!device)
        return WAVE_BAD_HANDLE;
    {
        std::lock_guard guard(device->lock);
        // The caller must reset, or wait for every MM_WOM_DONE, before a close succeeds.
        if (!device->queue.empty())
            return WAVE_STILL_PLAYING;
    }
    // Waits for the sound system's thread, so the callback is done with us.
    SDL_CloseAudioDevice(device->sdl_device);
    {
        std::lock_guard guard(g_devices_lock);
        // Removed only after SDL has closed, so later calls with this handle get WAVE_BAD_HANDLE.
        g_devices.erase(device);
    }
    post_thread_message(device->notify_thread, MM_WOM_CLOSE, reinterpret_cast<uintptr_t>(device), 0);
    delete device;
    return WAVE_OK;
}

WaveResult wave_out_set_volume(WaveOutHandle handle, uint32_t volume)
{
    WaveOutDevice* device = live(handle);
    if (!device)
        return WAVE_BAD_HANDLE;
    std::lock_guard guard(device->lock);
    device->volume = volume;
    return WAVE_OK;
}

WaveResult wave_out_get_position(WaveOutHandle handle, uint32_t* samples)
{
    WaveOutDevice* device = live(handle);
    if (!device)
        return WAVE_BAD_HANDLE;
    if (!samples)
        return WAVE_BAD_PARAMETER;
    std::lock_guard guard(device->lock);
    *samples = static_cast<uint32_t>(device->played_frames);
    return WAVE_OK;
}

WaveOutCounts wave_out_counts()
{
    std::lock_guard guard(g_devices_lock);
    // Open devices, opens so far, buffers written so far, and the first-write stamp, taken
    // together under the global lock.
    return { static_cast<int>(g_devices.size()), g_opened, g_written.load(std::memory_order_relaxed),
        g_first_write_ns.load() };
}

}
