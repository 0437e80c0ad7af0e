// The PCM player against SDL's disk driver: what the device receives is
// exactly what the chain delivered; format changes, stops, restarts,
// refused formats and destruction never hang, crash or lose the device.

#include "audio/FadeFilter.h"
#include "audio/PlayerPCM.h"
#include "pelmo/platform/audio/WaveOut.h"
#include "pelmo/platform/waveout/DiskAudio.h"
#include "playback/PlayerThread.h"
#include "playback/WaveOutPlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace tonaro;
using pelmo::platform::wave_out_counts;

namespace {

// Evaluated once during static initialisation, before any test runs; SetUp fails every PlayerTest
// case when it is false.
const bool disk_driver = disk_audio::use_disk_driver();

struct Part {
    // One stretch of signal in a single format; frames counts frames, so its byte size is frames ×
    // channels × bits / 8.
    int channels, bits, rate, frames;
    std::string capture; // the disk file the device of this part writes to ("" keeps the last)
    // Left empty by the initialisers in the tests and filled by SignalSource's constructor.
    std::vector<uint8_t> bytes {};
};

// A synthesized PCM source: its parts one after the other, in chunks of at
// most `max_chunk` frames, or (endless) the first part over and over.
class SignalSource : public DataSource {
public:
    // Generates each part's bytes up front, passing the part's index to disk_audio::signal; a
    // source with no parts generates nothing, and its first read returns an empty chunk.
    explicit SignalSource(std::vector<Part> parts, int max_chunk = 5000)
        : m_parts(std::move(parts))
        , m_max_chunk(max_chunk)
    {
        for (size_t i = 0; i < m_parts.size(); ++i)
            m_parts[i].bytes = disk_audio::signal(m_parts[i].channels, m_parts[i].bits, m_parts[i].frames,
                static_cast<int>(i));
    }

    // Returns at most n frames and never crosses a part boundary, so each chunk has a single
    // format. Example: one part of 4410 frames with max_chunk 1000 yields 1000, 1000, 1000, 1000
    // and 410 frames, then an empty chunk; when endless, it starts that part over at 1000 instead.
    Chunk read(int32_t n) override
    {
        // Counts every call, including the final empty one; tests poll this to know the player has
        // pulled.
        ++reads;
        // Skips finished parts, and parts with zero frames; when endless, the current part is
        // rewound instead and m_part never advances.
        while (m_part < m_parts.size() && m_offset == m_parts[m_part].frames) {
            if (!endless.load())
                ++m_part;
            m_offset = 0;
        }
        if (m_part >= m_parts.size())
            return Chunk();
        const Part& part = m_parts[m_part];
        // Only parts after the first announce a capture file, once each, when their first chunk is
        // read. The first part's file is chosen by the test before play, and an endless rewind
        // does not announce a part again.
        if (m_offset == 0 && m_part > 0 && !part.capture.empty() && m_announced < m_part) {
            // The next device opens on the reading thread, after this.
            disk_audio::capture_to(part.capture);
            m_announced = m_part;
        }
        // Example: n = 8192, m_max_chunk = 5000 and 2000 frames left gives 2000.
        const int frames = std::min({ n, m_max_chunk, part.frames - m_offset });
        // Bytes per frame: 2 channels of 16 bits gives 4, and 2 channels of 24 bits gives 6.
        const int frame_bytes = part.channels * part.bits / 8;
        Chunk chunk = Chunk::copy_of(part.bytes.data() + static_cast<size_t>(m_offset) * frame_bytes,
            static_cast<uint32_t>(frames * frame_bytes));
        // Every chunk carries its part's format, which is how the player sees the rate change
        // between parts in RateChangeReopensTheDeviceWithoutAnotherPlay.
        chunk.set_format(part.channels, part.bits, part.rate);
        m_offset += frames;
        return chunk;
    }

    const Part& part(size_t i) const { return m_parts[i]; }

    // Atomic because the test sets it while the player pulls on another thread; it is read only
    // when a part runs out, so a change takes effect at the end of the current pass.
    std::atomic<bool> endless { false };
    std::atomic<int> reads { 0 };

private:
    std::vector<Part> m_parts;
    int m_max_chunk;
    // m_part, m_announced and m_offset are touched only inside read.
    size_t m_part { 0 };
    size_t m_announced { 0 };
    int m_offset { 0 };
};

// Polls done every millisecond until it holds or timeout_ms passes; done is checked before the
// deadline, so a condition that already holds succeeds even with no time left.
bool wait_until(const std::function<bool()>& done, int timeout_ms = 5000)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// True when the driver's count of currently open devices is zero.
bool no_device_open() { return wave_out_counts().open_now == 0; }

// Reads back the whole capture file and filters it with the part's channel count and sample width,
// for comparison with the generated bytes.
std::vector<uint8_t> played(const std::string& file, const Part& part)
{
    return disk_audio::without_silence(disk_audio::read_bytes(file), part.channels, part.bits);
}

// Fade out from `start` to `end` seconds, as gain (e - l) / (e - s) per frame.
std::vector<uint8_t> faded_out(const Part& part, double start, double end)
{
    // Works on a copy, so the part's own bytes stay the unfaded reference.
    std::vector<uint8_t> bytes = part.bytes;
    // Example: 44100 Hz from 0.1 to 0.2 s gives s = 4410 and e = 8820; frame 6615 gets gain 2205 /
    // 4410, half volume, and every frame from 8820 on is zeroed.
    const int64_t s = static_cast<int64_t>(part.rate * start);
    const int64_t e = static_cast<int64_t>(part.rate * end);
    for (int64_t l = 0; l < part.frames; ++l) {
        // At or before s the ratio is 1 / 1, and at or after e it is 0 / 1.
        int64_t g = l <= s ? 1 : l >= e ? 0 : e - l;
        int64_t d = l <= s || l >= e ? 1 : e - s;
        for (int c = 0; c < part.channels; ++c) {
            // The two-byte stride holds only for 16-bit parts; each sample is read and written in
            // host byte order.
            uint8_t* at = &bytes[static_cast<size_t>((l * part.channels + c) * 2)];
            int16_t x;
            std::memcpy(&x, at, 2);
            // g × x fits easily in int64_t, and the division truncates toward zero.
            x = static_cast<int16_t>(g * x / d);
            std::memcpy(at, &x, 2);
        }
    }
    return bytes;
}

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Failing here skips the test body; the second check requires that the previous test's
        // device has closed.
        ASSERT_TRUE(disk_driver);
        ASSERT_TRUE(no_device_open());
    }
    // Waits up to five seconds, the wait_until default, for every device to close, so each test
    // starts with none open.
    void TearDown() override { EXPECT_TRUE(wait_until(no_device_open)); }
};

TEST_F(PlayerTest, DeviceReceivesExactlyThePulledPcm)
{
    // Clips of 0.3, 0.3, 0.25 and 0.1 seconds covering stereo, 8-bit, mono 16-bit and six
    // channels.
    const Part cases[] = {
        { 2, 16, 44100, 44100 * 3 / 10, "" },
        { 1, 8, 8000, 8000 * 3 / 10, "" },
        { 1, 16, 22050, 22050 / 4, "" },
        { 6, 16, 48000, 48000 / 10, "" },
    };
    for (const Part& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.bits) + " bits, "
            + std::to_string(c.rate) + " Hz");
        // Set before the player exists, so the device that play opens writes to this file.
        std::string file = disk_audio::capture_to("player.raw");
        SignalSource source({ c });
        WaveOutPlayer player;
        connect(source, &player);
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(wait_until([&] { return player.is_finished(); }));
        EXPECT_TRUE(no_device_open());
        // Once finished, every pulled frame has reached the device and no device remains open.
        EXPECT_EQ(player.unplayed_frames(), 0);
        std::vector<uint8_t> heard = played(file, source.part(0));
        // Checking the size first gives a readable failure before the byte-by-byte comparison.
        EXPECT_EQ(heard.size(), source.part(0).bytes.size());
        EXPECT_TRUE(heard == source.part(0).bytes);
    }
}

TEST_F(PlayerTest, DeviceReceivesTheFadeWhereConfigured)
{
    std::string file = disk_audio::capture_to("player-fade.raw");
    SignalSource source({ { 2, 16, 44100, 44100 * 3 / 10, "" } });
    FadeFilter fade;
    // The same 0.1 to 0.2 s window that faded_out reproduces below.
    fade.configure(0.1, 0.2, false);
    WaveOutPlayer player;
    connect(source, &fade);
    connect(fade, &player);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(wait_until([&] { return player.is_finished(); }));
    // The expected bytes go through the same silence filter as the capture.
    std::vector<uint8_t> expected = disk_audio::without_silence(faded_out(source.part(0), 0.1, 0.2), 2, 16);
    // 44100 × 4 / 10 = 17640 bytes is 0.1 s of stereo 16-bit audio, so this checks that enough
    // sound survives the filter for the comparison to mean something.
    ASSERT_GT(expected.size(), 44100u * 4 / 10);
    EXPECT_TRUE(played(file, source.part(0)) == expected);
}

TEST_F(PlayerTest, BuffersHold200Milliseconds)
{
    struct Case {
        int channels, bits, rate;
        uint32_t bytes;
    };
    // 200 ms of frames times bytes per frame: 44100 × 0.2 × 4 = 35280, 8000 × 0.2 × 1 = 1600 and
    // 22050 × 0.2 × 2 = 8820; the 24-bit and zero-channel formats give 0.
    const Case cases[] = {
        { 2, 16, 44100, 35280 },
        { 1, 8, 8000, 1600 },
        { 1, 16, 22050, 8820 },
        { 2, 24, 44100, 0 }, // not playable
        { 0, 16, 44100, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlayerThread::buffer_bytes_for(c.channels, c.bits, c.rate), c.bytes)
            << c.channels << "/" << c.bits << "/" << c.rate;
}

TEST_F(PlayerTest, RateChangeReopensTheDeviceWithoutAnotherPlay)
{
    std::string first = disk_audio::capture_to("player-22050.raw");
    // Only a path here: the source announces it when the 44100 Hz part starts. Removing it first
    // keeps a file from an earlier run from passing the check.
    std::string second = disk_audio::work_file("player-44100.raw");
    std::filesystem::remove(second);
    SignalSource source({ { 1, 16, 22050, 22050 / 4, "" }, { 1, 16, 44100, 44100 / 4, "player-44100.raw" } });
    // Opens are counted from this baseline: one device per format, two in all, without a second
    // play.
    const uint64_t opened = wave_out_counts().opened;
    WaveOutPlayer player;
    connect(source, &player);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(wait_until([&] { return player.is_finished(); }));
    EXPECT_EQ(wave_out_counts().opened - opened, 2u);
    EXPECT_TRUE(played(first, source.part(0)) == source.part(0).bytes);
    EXPECT_TRUE(played(second, source.part(1)) == source.part(1).bytes);
}

TEST_F(PlayerTest, StopRightAfterPlayFinishesAtOnceAndClosesTheDevice)
{
    disk_audio::capture_to("player-stop.raw");
    // One endless second of data, so the player can never finish on its own and only stop ends it.
    SignalSource source({ { 2, 16, 44100, 44100, "" } });
    source.endless = true;
    WaveOutPlayer player;
    connect(source, &player);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(player.stop());
    // No wait here: stop must leave the player finished by the time it returns, while the device
    // may close a little later.
    EXPECT_TRUE(player.is_finished());
    EXPECT_TRUE(wait_until(no_device_open, 2000));
    EXPECT_EQ(player.unplayed_frames(), 0);
}

TEST_F(PlayerTest, NothingToPullFinishesWithoutADevice)
{
    const uint64_t opened = wave_out_counts().opened;
    // A source with no parts answers its first read with an empty chunk; the second player has no
    // source at all.
    SignalSource empty({});
    WaveOutPlayer connected;
    connect(empty, &connected);
    WaveOutPlayer unconnected;
    for (PlayerPCM* player : { &connected, &unconnected }) {
        ASSERT_TRUE(player->play());
        EXPECT_TRUE(wait_until([&] { return player->is_finished(); }, 2000));
        EXPECT_EQ(player->unplayed_frames(), 0);
    }
    // The connected player did pull, yet neither player opened a device.
    EXPECT_GE(empty.reads.load(), 1);
    EXPECT_EQ(wave_out_counts().opened, opened);
}

TEST_F(PlayerTest, StopAndPlayAgainInALoopNeitherHangsNorLosesTheDevice)
{
    disk_audio::capture_to("player-loop.raw");
    // 4410 frames in chunks of at most 1000, looping.
    SignalSource source({ { 2, 16, 44100, 4410, "" } }, 1000);
    source.endless = true;
    const uint64_t opened = wave_out_counts().opened;
    WaveOutPlayer player;
    connect(source, &player);
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(player.play());
        // The sleeps at i % 3 == 1 and i % 5 == 2 vary where each stop lands relative to the
        // pulling and the opening of the device.
        if (i % 3 == 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(player.stop());
        EXPECT_TRUE(player.is_finished());
        if (i % 5 == 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(wait_until(no_device_open, 3000));
    // At least some of the hundred plays got as far as opening a device.
    EXPECT_GT(wave_out_counts().opened, opened);

    // Still alive: a last play runs to the end of the data.
    source.endless = false;
    ASSERT_TRUE(player.play());
    EXPECT_TRUE(wait_until([&] { return player.is_finished(); }));
    EXPECT_TRUE(wait_until(no_device_open, 2000));
}

TEST_F(PlayerTest, PlayAfterStopWhileDrainingPlaysOnlyTheNewChain)
{
    // The old device still holds queued buffers when the new play comes;
    // its buffers must not mix with the new device's.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        disk_audio::capture_to("player-old.raw");
        // The old clip grows by 0.1 s each round, which changes how much the old device still
        // holds when the new play comes.
        SignalSource old_source({ { 2, 16, 44100, 4410 * (round + 1), "" } });
        SignalSource new_source({ { 2, 16, 44100, 8820, "" } });
        WaveOutPlayer player;
        connect(old_source, &player);
        ASSERT_TRUE(player.play());
        // Everything pulled: the device plays out what it holds.
        ASSERT_TRUE(wait_until([&] { return old_source.reads.load() >= 2; }));
        // Redirected before the new play, so only the new device's output is checked.
        std::string file = disk_audio::capture_to("player-new.raw");
        connect(new_source, &player);
        // Stop comes before play on the same player, while the old device may still be draining.
        ASSERT_TRUE(player.stop());
        ASSERT_TRUE(player.play());
        ASSERT_TRUE(wait_until([&] { return player.is_finished(); }));
        ASSERT_TRUE(wait_until(no_device_open, 2000));
        EXPECT_TRUE(played(file, new_source.part(0)) == new_source.part(0).bytes);
    }
}

TEST_F(PlayerTest, UnplayedFramesStayWithinWhatWasPulled)
{
    disk_audio::capture_to("player-unplayed.raw");
    const int frames = 22050 / 2;
    // Half a second of mono audio, 11025 frames.
    SignalSource source({ { 1, 16, 22050, frames, "" } });
    WaveOutPlayer player;
    // Zero even before a source is connected.
    EXPECT_EQ(player.unplayed_frames(), 0);
    connect(source, &player);
    ASSERT_TRUE(player.play());
    int most = 0;
    bool within = true;
    while (!player.is_finished()) {
        int unplayed = player.unplayed_frames();
        // The count must never go negative or rise above the clip's total.
        within = within && unplayed >= 0 && unplayed <= frames;
        most = std::max(most, unplayed);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(within);
    // The whole clip fits in the queued buffers, so at some point all of it
    // was pulled and not yet played.
    EXPECT_GT(most, frames / 2);
    EXPECT_EQ(player.unplayed_frames(), 0);
}

TEST_F(PlayerTest, RefusedFormatFinishesAndTheNextPlayWorks)
{
    disk_audio::capture_to("player-refused.raw");
    // 2 channels of 24 bits, which buffer_bytes_for treats as not playable.
    SignalSource refused({ { 2, 24, 44100, 4410, "" } });
    SignalSource good({ { 2, 16, 44100, 4410, "" } });
    WaveOutPlayer player;
    connect(refused, &player);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(wait_until([&] { return player.is_finished(); }));
    EXPECT_TRUE(no_device_open());
    // stop on an already finished player still succeeds.
    ASSERT_TRUE(player.stop());

    const uint64_t opened = wave_out_counts().opened;
    connect(good, &player);
    ASSERT_TRUE(player.play());
    ASSERT_TRUE(wait_until([&] { return player.is_finished(); }));
    // Exactly one new open: the refused format left nothing behind that blocks the next device.
    EXPECT_EQ(wave_out_counts().opened, opened + 1);
}

TEST_F(PlayerTest, DestructionInEveryStateEndsPromptly)
{
    struct Case {
        const char* name;
        std::function<void(PlayerPCM&)> action;
        bool endless;
    };
    // The endless cases keep data coming, so the player is still busy when destroyed; draining
    // uses the finite 0.1 s clip, so the data can run out before destruction.
    const Case cases[] = {
        { "idle", [](PlayerPCM&) {}, true },
        { "just asked to play", [](PlayerPCM& p) { p.play(); }, true },
        { "playing",
            [](PlayerPCM& p) {
                p.play();
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            },
            true },
        { "stopping",
            [](PlayerPCM& p) {
                p.play();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                p.stop();
            },
            true },
        { "draining",
            [](PlayerPCM& p) {
                p.play();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        disk_audio::capture_to("player-destroy.raw");
        SignalSource source({ { 2, 16, 44100, 4410, "" } });
        source.endless = c.endless;
        auto player = std::make_unique<WaveOutPlayer>();
        connect(source, player.get());
        c.action(*player);
        auto before = std::chrono::steady_clock::now();
        player.reset();
        // Destruction must return within one second and leave no device open, whatever the state.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
        EXPECT_TRUE(no_device_open());
        // The destroyed player is disconnected from its source.
        EXPECT_EQ(source.downstream(), nullptr);
    }
}

TEST(PlayerDeathTest, PushingIntoThePlayerIsFatal)
{
    // The threadsafe style runs the death statement in a freshly started copy of the test binary,
    // which suits code that starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // on_data must end the process with exit code 0 and this message on stderr.
    EXPECT_EXIT(
        {
            WaveOutPlayer player;
            player.on_data(Chunk::sized(4));
        },
        ::testing::ExitedWithCode(0), "on_data unexpected - player is active object");
}

}
