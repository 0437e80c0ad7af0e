/*
 * Checks the marking arithmetic in each format's own position units: the spans taken from a
 * media's facts, the played position less what the player still holds, nudges clamped to the file,
 * the minimum-selection test, where the finish loop begins and a ring tone's byte budget.
 * FakeMedia supplies fixed facts and a position the test sets by seek, so the pure functions can
 * be driven with exact numbers.
 */
#include "app/marking/MarkSpans.h"

#include "tests/app/support/AudioFixtures.h"

#include <gtest/gtest.h>

#include "audio/MediaFile.h"
#include "pelmo/system/Text.h"

using namespace tonaro;

namespace {

// A media of a given unit rate whose position the test sets.
class FakeMedia final : public MediaControl {
public:
    FakeMedia(double units_per_second, int rate)
    {
        // The 1 GiB size keeps every position used below well inside the file.
        set_facts({ .channels = 2,
            .bits = 16,
            .rate = rate,
            .bitrate = 128000,
            .size = 1 << 30,
            .units_per_second = units_per_second });
    }
    bool is_open() override { return true; }
    bool is_end() override { return false; }
    int64_t position() override { return m_position; }
    void seek(int64_t units) override { m_position = units; }
    // Nothing is ever decoded, so a pump never yields data.
    bool pump(int64_t) override { return false; }

private:
    int64_t m_position { 0 };
};

}

// Every format counts in its own unit; a span is the same stretch of audio
// in each. (Counting bitrate x seconds / 8 units, as for bytes, would make
// a Vorbis or Musepack nudge 36 ms and a GSM one 200 s.)
TEST(MarkSpans, SpansAreTheSameStretchOfAudioInEveryFormat)
{
    for (const auto& format : tonaro::testing::all_formats()) {
        SCOPED_TRACE(format.name);
        const std::string path = tonaro::testing::make_audio(format.format, 5.0,
            std::string("spans.") + format.name + "." + format.extension);
        ASSERT_FALSE(path.empty());
        auto media = open_media(pelmo::from_utf8(path));
        ASSERT_TRUE(media);
        ASSERT_EQ(media->type_name(), pelmo::from_utf8(format.name));
        MediaControl& control = media->control();
        const MarkSpans spans = MarkSpans::of(control);
        // One unit in seconds, the most a span may lose to truncation.
        const double unit = 1.0 / control.units_per_second();
        // Truncated to whole units: at most one unit short.
        EXPECT_LE(units_to_seconds(control, spans.nudge_step), 0.1 + 1e-9);
        EXPECT_GT(units_to_seconds(control, spans.nudge_step), 0.1 - unit);
        EXPECT_LE(units_to_seconds(control, spans.loop_window), 4.0 + 1e-9);
        EXPECT_GT(units_to_seconds(control, spans.loop_window), 4.0 - unit);
        // The minimum is compared rather than truncated, so it stays exactly 0.2 s even when that
        // is not a whole number of units.
        EXPECT_NEAR(spans.minimum_selection / control.units_per_second(), 0.2, 1e-9);
        // The whole file is five seconds long in its own units too.
        EXPECT_NEAR(units_to_seconds(control, control.size()), 5.0, 0.1);
    }
}

TEST(MarkSpans, ThePlayedPositionLeavesOutWhatThePlayerStillHolds)
{
    struct Case {
        const char* what;
        double units_per_second;
        int rate;
        // Frames the player still holds, at the given rate.
        int32_t unplayed;
        int32_t expected;
    } cases[] = {
        // 0.5 s queued: half a second of units less.
        { "PCM bytes, 44.1 kHz stereo", 176400, 44100, 22050, 100000 - 88200 },
        { "Vorbis frames", 44100, 44100, 22050, 100000 - 22050 },
        { "GSM blocks", 25, 8000, 4000, 100000 - 12 },
        { "MP3 bytes at 128 kbit/s", 16000, 44100, 22050, 100000 - 8000 },
        { "nothing queued", 44100, 44100, 0, 100000 },
        { "no rate known", 44100, 0, 22050, 100000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeMedia media(c.units_per_second, c.rate);
        // Every case starts from position 100000, so the expected value is that less the held
        // frames turned into units; e.g. GSM at 25 units per second holds 0.5 s, which is 12.5
        // units, taken off as 12.
        media.seek(100000);
        EXPECT_EQ(played_position(media, c.unplayed), c.expected);
    }
}

TEST(MarkSpans, NudgesStayInsideTheFile)
{
    // A start is held one step before the end so that a selection still fits after it, while a
    // finish may reach the size itself.
    const int32_t step = 10, size = 100;
    struct Case {
        const char* what;
        bool start;
        Direction direction;
        int32_t mark;
        int32_t expected;
    } cases[] = {
        { "start left", true, Direction::Left, 50, 40 },
        { "start left stops at 0", true, Direction::Left, 5, 0 },
        { "start left from exactly one step", true, Direction::Left, 10, 0 },
        { "start right", true, Direction::Right, 50, 60 },
        { "start right stops one step before the end", true, Direction::Right, 85, 90 },
        { "start right at the stop", true, Direction::Right, 90, 90 },
        { "finish left stops at 0", false, Direction::Left, 3, 0 },
        { "finish right", false, Direction::Right, 50, 60 },
        { "finish right stops at the size", false, Direction::Right, 95, 100 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t moved = c.start ? nudged_start(c.mark, c.direction, step, size)
                                      : nudged_finish(c.mark, c.direction, step, size);
        EXPECT_EQ(moved, c.expected);
    }
}

TEST(MarkSpans, ASelectionMustBeLongerThanTheMinimum)
{
    // A start of -1 fails even with a long stretch after it.
    EXPECT_FALSE(is_selection_long_enough(-1, 100000, 10.0));
    EXPECT_FALSE(is_selection_long_enough(100, 110, 10.0));
    EXPECT_TRUE(is_selection_long_enough(100, 111, 10.0));
    // Compared, not truncated: 10.5 units need 11.
    EXPECT_FALSE(is_selection_long_enough(100, 110, 10.5));
    EXPECT_TRUE(is_selection_long_enough(100, 111, 10.5));
}

TEST(MarkSpans, TheFinishLoopNeverStartsBeforeTheStartMark)
{
    // The window of 400 counts back from the finish (1000 - 400 = 600), but when that falls before
    // the start mark, as at 700, the start mark is used.
    EXPECT_EQ(finish_loop_start(100, 1000, 400), 600);
    EXPECT_EQ(finish_loop_start(700, 1000, 400), 700);
}

TEST(MarkSpans, ARingToneNeedsItsBytesAndATail)
{
    // The budget is one second more than the length at bitrate / 8 bytes a second: 64000 / 8 =
    // 8000 for 11 s; a negative length gets the same budget as zero.
    EXPECT_DOUBLE_EQ(ring_tone_bytes(10.0, 64000), 11.0 * 8000);
    EXPECT_DOUBLE_EQ(ring_tone_bytes(0.0, 32000), 4000);
    EXPECT_DOUBLE_EQ(ring_tone_bytes(-1.0, 32000), 4000);
}
