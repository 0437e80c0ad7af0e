/*
 * Plays PCM audio pulled from the owner on a worker thread that has its own message queue. Play
 * and stop set flags under the owner's lock and post a command. The thread opens a wave device in
 * the chunk's format, keeps its buffers filled from pull, and closes the device once drained.
 * Device notifications arrive as thread messages, and the Idle, Playing or Draining state decides
 * what each one does. A chunk of a new format ends the current device; after its close, a posted
 * command opens the next one.
 */
#include "playback/PlayerThread.h"

#include "audio/PlayerPCM.h"
#include "pelmo/system/Lock.h"
#include "pelmo/system/Log.h"

#include <algorithm>
#include <cstring>

namespace tonaro {

using namespace pelmo::platform;

// Formats wider than this are refused before the device is asked.
static constexpr int max_channels = 64;

PlayerThread::PlayerThread(PlayerPCM& owner)
    : m_owner(owner)
{
    // Set the sound system up on the creating (user-interface) thread, so
    // the first play does not wait for it.
    wave_out_startup();
    // With m_started false, post_command and shut_down return at once, so play fails and reports
    // finished.
    m_started = start();
}

PlayerThread::~PlayerThread() { shut_down(); }

uint32_t PlayerThread::buffer_bytes_for(int channels, int bits, int rate)
{
    // Only 8- or 16-bit formats with 1 to 64 channels and a positive rate get a size; 0 means
    // refused.
    if (channels < 1 || channels > max_channels || (bits != 8 && bits != 16) || rate < 1)
        return 0;
    uint64_t block_align = static_cast<uint64_t>(channels) * static_cast<uint64_t>(bits) / 8;
    uint64_t frames = static_cast<uint64_t>(rate) * buffer_milliseconds / 1000;
    // For example, 2 channels of 16 bits give a 4-byte frame, and a rate too low for one frame in
    // buffer_milliseconds still gets one frame. Sizes above 64 MiB are refused as 0.
    uint64_t bytes = block_align * std::max<uint64_t>(frames, 1);
    return bytes > (64u << 20) ? 0 : static_cast<uint32_t>(bytes);
}

bool PlayerThread::post_command()
{
    if (!m_started)
        return false;
    // Waits until run has created its queue and stored its id; a post before that would have no
    // target.
    m_ready.wait();
    return post_thread_message(m_thread_id, command_message, 0, 0);
}

bool PlayerThread::play()
{
    {
        pelmo::ScopedLock guard(m_owner.lock());
        m_play = true;
        m_finished = false;
    }
    // When the post fails, the flags are put back so that is_finished does not wait for a play
    // that never starts.
    if (post_command())
        return true;
    pelmo::ScopedLock guard(m_owner.lock());
    m_play = false;
    m_finished = true;
    return false;
}

bool PlayerThread::stop()
{
    {
        pelmo::ScopedLock guard(m_owner.lock());
        m_play = false;
        m_finished = true;
        // m_restart tells the next play command to drop any kept chunk and any device still
        // running.
        m_restart = true;
    }
    return post_command();
}

bool PlayerThread::is_finished()
{
    pelmo::ScopedLock guard(m_owner.lock());
    return m_finished;
}

int32_t PlayerThread::unplayed_frames()
{
    pelmo::ScopedLock guard(m_owner.lock());
    if (!m_device)
        return 0;
    uint32_t position = 0;
    if (wave_out_get_position(m_device, &position) != WAVE_OK)
        return 0;
    // m_frames counts the frames pulled for this device; the played position is subtracted and the
    // result clamped, so a negative difference reads as 0.
    int64_t unplayed = m_frames - static_cast<int64_t>(position);
    return static_cast<int32_t>(std::clamp<int64_t>(unplayed, 0, INT32_MAX));
}

void PlayerThread::shut_down()
{
    if (!m_started)
        return;
    m_ready.wait();
    request_stop();
    // The posted command wakes get_message so that the loop sees the stop request.
    post_thread_message(m_thread_id, command_message, 0, 0);
    join();
    m_started = false;
}

void PlayerThread::run()
{
    set_priority(1);
    ensure_message_queue();
    m_thread_id = current_thread_id();
    m_ready.set();

    Message message;
    // stop_requested is checked again after get_message returns, so the wake-up message is not
    // handled during shutdown.
    while (!stop_requested() && get_message(message)) {
        if (stop_requested())
            break;
        handle(message);
    }

    pelmo::ScopedLock guard(m_owner.lock());
    if (m_device) {
        wave_out_reset(m_device);
        // Buffers still marked in use were prepared, and they are unprepared after the reset
        // returns them.
        for (auto& header : m_headers) {
            if (header.user) {
                header.user = 0;
                wave_out_unprepare_header(m_device, &header);
            }
        }
        wave_out_close(m_device);
        m_device = nullptr;
    }
    m_current.release();
    wave_out_thread_done();
}

void PlayerThread::handle(const Message& message)
{
    auto device = reinterpret_cast<WaveOutHandle>(message.wparam);
    switch (message.id) {
    case MM_WOM_OPEN:
        on_open(device);
        break;
    case MM_WOM_DONE:
        on_done(device, reinterpret_cast<WaveHeader*>(message.lparam));
        break;
    case MM_WOM_CLOSE:
        on_close();
        break;
    case command_message:
        on_command();
        break;
    default:
        break;
    }
}

void PlayerThread::on_command()
{
    pelmo::ScopedLock guard(m_owner.lock());
    // A play after a stop, with a device still busy, resets that device and waits for its close
    // instead of opening a second device.
    if (m_play && m_restart) {
        // A stop came before this play: nothing pulled before it plays.
        m_restart = false;
        m_current = Chunk();
        if (m_state != State::Idle) {
            // Let the old device hand everything back and close; its close
            // notification releases it and the play goes on from there.
            m_state = State::Draining;
            if (m_device)
                wave_out_reset(m_device);
            close_when_drained();
            return;
        }
    }
    if (m_play && m_state == State::Idle) {
        if (m_current.empty())
            m_current = pull(m_owner, pull_frames);
        if (!m_current.empty()) {
            m_channels = m_current.channels;
            m_bits = m_current.bits;
            m_rate = m_current.rate;
            m_state = State::Playing;
            open_device();
        } else if (!any_queued()) {
            m_finished = true;
        }
    } else if (!m_play) {
        // A stop silences a draining device too, and forgets any chunk
        // kept for later, so the next play starts from the new chain.
        if (m_state != State::Idle) {
            m_state = State::Draining;
            if (m_device)
                wave_out_reset(m_device);
            close_when_drained();
        }
        m_current = Chunk();
    }
}

void PlayerThread::open_device()
{
    uint32_t bytes = buffer_bytes_for(m_channels, m_bits, m_rate);
    WaveResult result = WAVE_BAD_FORMAT;
    if (bytes != 0) {
        WaveFormat format;
        format.format_tag = WAVE_FORMAT_PCM;
        format.channels = static_cast<uint16_t>(m_channels);
        format.samples_per_second = static_cast<uint32_t>(m_rate);
        format.bits_per_sample = static_cast<uint16_t>(m_bits);
        // For 2 channels of 16 bits this is 4 bytes, and 44100 frames per second then give 176400
        // average bytes per second.
        format.block_align = static_cast<uint16_t>(m_channels * m_bits / 8);
        format.average_bytes_per_second = format.samples_per_second * format.block_align;
        format.extra_size = 0;
        result = wave_out_open(&m_device, format, m_thread_id);
    }
    if (result != WAVE_OK) {
        pelmo::log() << u"PlayerThread::open error=" << static_cast<unsigned>(result) << u"\n";
        m_device = nullptr;
        give_up();
        return;
    }
    // Buffers are reallocated only when the size changes, so replays in the same format reuse
    // them.
    if (bytes != m_buffer_bytes) {
        for (int i = 0; i < buffer_count; ++i) {
            m_blocks[i] = std::make_unique<uint8_t[]>(bytes);
            m_headers[i] = WaveHeader {};
            m_headers[i].data = m_blocks[i].get();
        }
        m_buffer_bytes = bytes;
    }
    for (auto& header : m_headers)
        header.user = 0;
    // The frame count starts with the chunk that opened the device, and fill adds each usable
    // chunk it pulls.
    m_frames = m_current.frames();
}

bool PlayerThread::is_device_format(const Chunk& chunk) const
{
    return chunk.channels == m_channels && chunk.bits == m_bits && chunk.rate == m_rate;
}

bool PlayerThread::fill()
{
    for (auto& header : m_headers) {
        if (header.user)
            continue;
        uint32_t recorded = 0;
        uint32_t room = m_buffer_bytes;
        while (room > 0) {
            uint32_t n = std::min(room, m_current.length());
            if (n > 0) {
                std::memcpy(header.data + recorded, m_current.data(), n);
                recorded += n;
                room -= n;
                // The copied bytes are cut off the front of the current chunk, so a chunk larger
                // than the room spans several buffers.
                m_current = Chunk::slice(m_current, n, m_current.length() - n);
            }
            if (!m_current.empty())
                continue;
            Chunk next = pull(m_owner, pull_frames);
            // The chunk of a new format waits for the next device; only
            // frames this device plays are counted.
            if (!next.empty() && is_device_format(next))
                m_frames += next.frames();
            bool usable = !next.empty() && is_device_format(next);
            m_current = std::move(next);
            // An empty pull or a chunk of another format stops the filling; a chunk of another
            // format stays in m_current for the next device.
            if (!usable)
                break;
        }
        if (recorded > 0 && !submit(header, recorded))
            return false;
        // A partly filled buffer means no more data for this device, so filling stops and the
        // caller starts draining.
        if (room > 0)
            return false;
    }
    return true;
}

bool PlayerThread::submit(WaveHeader& header, uint32_t length)
{
    header.buffer_length = length;
    header.bytes_recorded = length;
    header.user = 1;
    if (wave_out_prepare_header(m_device, &header) == WAVE_OK && wave_out_write(m_device, &header) == WAVE_OK)
        return true;
    // A refused buffer never comes back: end this device's playing.
    pelmo::log() << u"PlayerThread::write error\n";
    header.user = 0;
    wave_out_unprepare_header(m_device, &header);
    m_failed = true;
    return false;
}

void PlayerThread::refill_or_drain()
{
    if (m_state == State::Playing && !fill())
        m_state = State::Draining;
    close_when_drained();
}

void PlayerThread::close_when_drained()
{
    // Closes only once every submitted buffer has come back; each MM_WOM_DONE calls this again
    // until then.
    if (m_state != State::Draining || !m_device || any_queued())
        return;
    // Forgotten now, released when its close notification arrives.
    wave_out_close(m_device);
    m_device = nullptr;
    m_closing = true;
}

void PlayerThread::on_open(WaveOutHandle device)
{
    pelmo::ScopedLock guard(m_owner.lock());
    if (!device || device != m_device)
        return;
    double volume = std::clamp(m_volume, 0.0, 1.0);
    auto level = static_cast<uint32_t>(volume * 65535);
    // The same level goes to the left channel in the low 16 bits and to the right channel in the
    // high 16 bits; a volume of 0.5 gives 32767 on each.
    wave_out_set_volume(m_device, level | (level << 16));
    refill_or_drain();
}

void PlayerThread::on_done(WaveOutHandle device, WaveHeader* header)
{
    pelmo::ScopedLock guard(m_owner.lock());
    if (!device || device != m_device)
        return;
    // Notifications for a header outside this player's buffers are ignored.
    auto index = header - m_headers.data();
    if (index < 0 || index >= buffer_count)
        return;
    header->user = 0;
    wave_out_unprepare_header(m_device, header);
    refill_or_drain();
}

void PlayerThread::on_close()
{
    pelmo::ScopedLock guard(m_owner.lock());
    // Only a close that this player asked for while draining is acted on.
    if (!m_closing || m_state != State::Draining)
        return;
    release();
    if (m_failed) {
        m_failed = false;
        give_up();
    }
    // With play still set, the command that release() posted decides:
    // it reopens for a chunk of a new format, or finds the end.
    if (!m_play)
        m_finished = true;
}

void PlayerThread::release()
{
    for (auto& header : m_headers) {
        header.user = 0;
        header.flags = 0;
    }
    m_state = State::Idle;
    m_frames = 0;
    m_channels = m_bits = m_rate = 0;
    m_device = nullptr;
    m_closing = false;
    post_thread_message(m_thread_id, command_message, 0, 0);
}

// The device could not be opened or refused data: drop what was pulled and
// end this play, so that is_finished turns true and no retry loops.
void PlayerThread::give_up()
{
    m_state = State::Idle;
    m_frames = 0;
    m_channels = m_bits = m_rate = 0;
    m_current = Chunk();
    m_play = false;
    m_finished = true;
}

bool PlayerThread::any_queued() const
{
    // A buffer's user field is 1 from submit until its done notification, so it marks the buffers
    // the device still holds.
    return std::any_of(m_headers.begin(), m_headers.end(), [](const WaveHeader& h) { return h.user != 0; });
}

}
