// The wave-out device over SDL's disk driver: what it plays, the order and
// content of its notifications, and the errors it gives instead of playing.

#include "pelmo/platform/audio/WaveOut.h"
#include "pelmo/platform/waveout/DiskAudio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using namespace pelmo::platform;

namespace {

// Set during static initialisation, so SDL_AUDIODRIVER is already "disk" before any test starts
// the sound system; SetUp asserts the flag, which also keeps the variable in use.
const bool disk_driver = disk_audio::use_disk_driver();

// Polls this thread's queue once a millisecond and takes a message when one is there; false means
// none came before the deadline. The 3000 ms default leaves time for queued buffers to play at
// real-time pace, and callers pass 50 ms to check that nothing more arrives.
bool next_message(Message& message, int timeout_ms = 3000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!peek_message(message, true)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Derives the dependent fields from the three given: 2 channels of 16 bits at 44100 give
// block_align 2 × 16 / 8 = 4 and 44100 × 4 = 176400 bytes a second. format_tag keeps its default.
WaveFormat pcm(int channels, int bits, int rate)
{
    WaveFormat format;
    format.channels = static_cast<uint16_t>(channels);
    format.bits_per_sample = static_cast<uint16_t>(bits);
    format.samples_per_second = static_cast<uint32_t>(rate);
    format.block_align = static_cast<uint16_t>(channels * bits / 8);
    format.average_bytes_per_second = format.samples_per_second * format.block_align;
    return format;
}

class WaveOutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(disk_driver);
        // Drains what an earlier test left in this thread's queue, so each test's first
        // next_message sees only its own device's notifications.
        ensure_message_queue();
        Message stale;
        while (peek_message(stale, true)) { }
    }

    // Opens and takes MM_WOM_OPEN.
    WaveOutHandle open(const WaveFormat& format)
    {
        WaveOutHandle device = nullptr;
        // EXPECT rather than ASSERT lets the helper still return the handle, which callers check
        // with ASSERT_NE; MM_WOM_OPEN must carry that same handle as wparam.
        EXPECT_EQ(wave_out_open(&device, format, current_thread_id()), WAVE_OK);
        Message message;
        EXPECT_TRUE(next_message(message));
        EXPECT_EQ(message.id, MM_WOM_OPEN);
        EXPECT_EQ(message.wparam, reinterpret_cast<uintptr_t>(device));
        return device;
    }

    // Closes and expects MM_WOM_CLOSE as the last notification.
    void close(WaveOutHandle device)
    {
        ASSERT_EQ(wave_out_close(device), WAVE_OK);
        Message message;
        ASSERT_TRUE(next_message(message));
        EXPECT_EQ(message.id, MM_WOM_CLOSE);
        EXPECT_EQ(message.wparam, reinterpret_cast<uintptr_t>(device));
        // A 50 ms wait with nothing arriving shows that no late MM_WOM_DONE came after
        // MM_WOM_CLOSE.
        EXPECT_FALSE(next_message(message, 50));
    }

    void write(WaveOutHandle device, WaveHeader& header, std::vector<uint8_t>& bytes)
    {
        // Clearing drops flags left from an earlier use. The header only points into bytes, so
        // bytes must outlive playback, and prepare must come before write.
        header = WaveHeader {};
        header.data = bytes.data();
        header.buffer_length = static_cast<uint32_t>(bytes.size());
        ASSERT_EQ(wave_out_prepare_header(device, &header), WAVE_OK);
        ASSERT_EQ(wave_out_write(device, &header), WAVE_OK);
    }

    void expect_done_in_order(WaveOutHandle device, std::vector<WaveHeader>& headers)
    {
        // Headers are matched by address in lparam, so the vector must not move them. One
        // MM_WOM_DONE per header must come in write order, with done set and queued cleared,
        // before unprepare succeeds.
        for (auto& header : headers) {
            Message message;
            ASSERT_TRUE(next_message(message));
            EXPECT_EQ(message.id, MM_WOM_DONE);
            EXPECT_EQ(message.wparam, reinterpret_cast<uintptr_t>(device));
            EXPECT_EQ(message.lparam, reinterpret_cast<intptr_t>(&header));
            EXPECT_TRUE(header.flags & WAVE_HEADER_DONE);
            EXPECT_FALSE(header.flags & WAVE_HEADER_IN_QUEUE);
            EXPECT_EQ(wave_out_unprepare_header(device, &header), WAVE_OK);
        }
    }
};

TEST_F(WaveOutTest, RefusesWhatItCannotPlayWithoutNotifying)
{
    struct Case {
        const char* name;
        WaveFormat format;
    };
    WaveFormat not_pcm = pcm(2, 16, 44100);
    not_pcm.format_tag = 2;
    WaveFormat torn_align = pcm(2, 16, 44100);
    // 3 disagrees with 2 × 16 / 8 = 4, while every other field stays valid.
    torn_align.block_align = 3;
    const Case cases[] = {
        { "24-bit", pcm(2, 24, 44100) },
        { "no channels", pcm(0, 16, 44100) },
        { "rate 0", pcm(1, 16, 0) },
        { "not PCM", not_pcm },
        { "block align", torn_align },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts non-null so the check below shows that a refused open clears the handle.
        WaveOutHandle device = reinterpret_cast<WaveOutHandle>(1);
        EXPECT_EQ(wave_out_open(&device, c.format, current_thread_id()), WAVE_BAD_FORMAT);
        EXPECT_EQ(device, nullptr);
    }
    Message message;
    EXPECT_FALSE(next_message(message, 50));
    EXPECT_EQ(wave_out_counts().open_now, 0);
}

TEST_F(WaveOutTest, PlaysBuffersInOrderAndHandsThemBack)
{
    struct Case {
        const char* name;
        int channels, bits, rate;
        int played_channels; // wider PCM plays its first two channels
    };
    const Case cases[] = {
        { "16-bit stereo 44100", 2, 16, 44100, 2 },
        { "8-bit mono 8000", 1, 8, 8000, 1 },
        { "16-bit three channels 22050", 3, 16, 22050, 3 },
        { "8-bit ten channels 11025", 10, 8, 11025, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For 44100 that is 2205 frames; seeds 0 to 2 make the blocks differ, so buffers played
        // out of order would not match.
        const int frames = c.rate / 20; // 50 ms per buffer
        std::vector<std::vector<uint8_t>> blocks;
        for (int i = 0; i < 3; ++i)
            blocks.push_back(disk_audio::signal(c.channels, c.bits, frames, i));
        // Set before open, because the disk driver takes the file name when a device opens.
        std::string file = disk_audio::capture_to("waveout.raw");

        WaveOutHandle device = open(pcm(c.channels, c.bits, c.rate));
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(wave_out_counts().open_now, 1);
        std::vector<WaveHeader> headers(blocks.size());
        for (size_t i = 0; i < blocks.size(); ++i)
            write(device, headers[i], blocks[i]);
        expect_done_in_order(device, headers);
        uint32_t position = 0;
        EXPECT_EQ(wave_out_get_position(device, &position), WAVE_OK);
        // Position counts frames over all played buffers: 3 × 2205 = 6615 in the first case.
        EXPECT_EQ(position, static_cast<uint32_t>(3 * frames));
        close(device);
        EXPECT_EQ(wave_out_counts().open_now, 0);

        std::vector<uint8_t> expected;
        // Only the first out_frame bytes of each input frame are expected: with ten 8-bit channels
        // in_frame is 10 and out_frame 2.
        const size_t in_frame = static_cast<size_t>(c.channels * c.bits / 8);
        const size_t out_frame = static_cast<size_t>(c.played_channels * c.bits / 8);
        for (auto& block : blocks)
            for (size_t at = 0; at < block.size(); at += in_frame)
                expected.insert(expected.end(), block.begin() + static_cast<long>(at),
                    block.begin() + static_cast<long>(at + out_frame));
        // The signal has no silent frames, so stripping silence in the played layout drops only
        // the driver's fill.
        auto played = disk_audio::without_silence(disk_audio::read_bytes(file), c.played_channels, c.bits);
        EXPECT_EQ(played.size(), expected.size());
        EXPECT_TRUE(played == expected);
    }
}

TEST_F(WaveOutTest, ResetHandsBackEveryQueuedBufferInOrder)
{
    disk_audio::capture_to("waveout-reset.raw");
    WaveOutHandle device = open(pcm(2, 16, 44100));
    ASSERT_NE(device, nullptr);
    // 44100 frames at 44100 Hz make each buffer one second long, so all four are still queued when
    // close and unprepare are tried.
    std::vector<std::vector<uint8_t>> blocks(4, disk_audio::signal(2, 16, 44100));
    std::vector<WaveHeader> headers(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i)
        write(device, headers[i], blocks[i]);

    // Queued buffers keep the device from closing and cannot be unprepared.
    EXPECT_EQ(wave_out_close(device), WAVE_STILL_PLAYING);
    EXPECT_EQ(wave_out_unprepare_header(device, &headers.back()), WAVE_STILL_PLAYING);

    ASSERT_EQ(wave_out_reset(device), WAVE_OK);
    expect_done_in_order(device, headers);
    // Starts at 99 so the check shows that reset wrote the position back to 0.
    uint32_t position = 99;
    EXPECT_EQ(wave_out_get_position(device, &position), WAVE_OK);
    EXPECT_EQ(position, 0u);
    close(device);
}

TEST_F(WaveOutTest, RefusesUnpreparedBuffersAndStaleHandles)
{
    disk_audio::capture_to("waveout-refuse.raw");
    WaveOutHandle device = open(pcm(1, 16, 8000));
    ASSERT_NE(device, nullptr);
    std::vector<uint8_t> bytes = disk_audio::signal(1, 16, 100);
    // This header is never prepared, so write refuses it rather than queueing it.
    WaveHeader header;
    header.data = bytes.data();
    header.buffer_length = static_cast<uint32_t>(bytes.size());
    EXPECT_EQ(wave_out_write(device, &header), WAVE_UNPREPARED);
    EXPECT_EQ(wave_out_write(device, nullptr), WAVE_BAD_PARAMETER);
    close(device);

    uint32_t position = 0;
    EXPECT_EQ(wave_out_prepare_header(device, &header), WAVE_BAD_HANDLE);
    EXPECT_EQ(wave_out_get_position(device, &position), WAVE_BAD_HANDLE);
    EXPECT_EQ(wave_out_reset(device), WAVE_BAD_HANDLE);
    EXPECT_EQ(wave_out_close(device), WAVE_BAD_HANDLE);
}

TEST_F(WaveOutTest, VolumeScalesLeftAndRight)
{
    std::string file = disk_audio::capture_to("waveout-volume.raw");
    WaveOutHandle device = open(pcm(2, 16, 22050));
    ASSERT_NE(device, nullptr);
    // Left gain goes in the low 16 bits and right in the high 16, giving 0x40008000.
    const uint32_t left = 0x8000, right = 0x4000;
    ASSERT_EQ(wave_out_set_volume(device, left | (right << 16)), WAVE_OK);
    std::vector<uint8_t> bytes = disk_audio::signal(2, 16, 2205);
    std::vector<WaveHeader> headers(1);
    write(device, headers[0], bytes);
    expect_done_in_order(device, headers);
    close(device);

    std::vector<uint8_t> expected = bytes;
    // Even sample indexes are left samples. Each is scaled by gain / 0xFFFF in 64 bits and
    // truncated: 10000 × 0x8000 / 0xFFFF = 5000.
    for (size_t i = 0; i + 1 < expected.size(); i += 2) {
        int16_t v;
        std::memcpy(&v, &expected[i], 2);
        int64_t gain = (i / 2) % 2 == 0 ? left : right;
        v = static_cast<int16_t>(v * gain / 0xFFFF);
        std::memcpy(&expected[i], &v, 2);
    }
    // The smallest signal magnitude, 1000, still scales to 250 at the right gain, so no signal
    // frame becomes silent and is stripped.
    EXPECT_TRUE(disk_audio::without_silence(disk_audio::read_bytes(file), 2, 16)
        == disk_audio::without_silence(expected, 2, 16));
}

TEST_F(WaveOutTest, StartsUpOnceFromManyThreads)
{
    std::vector<std::thread> threads;
    // char rather than bool gives each thread its own element to write.
    std::vector<char> results(4, 0);
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&results, i] {
            results[i] = wave_out_startup();
            wave_out_thread_done();
        });
    for (auto& t : threads)
        t.join();
    for (char r : results)
        EXPECT_TRUE(r);
}

}
