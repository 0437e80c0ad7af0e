#include "app/marking/Marking.h"

#include "support/TestFolder.h"
#include "tests/app/support/AudioFixtures.h"
#include "tests/audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "pelmo/system/Registry.h"
#include "pelmo/system/Text.h"

using namespace tonaro;
using tonaro::testing::Format;

namespace {

// The main form as Marking sees it.
class FakeHost final : public MarkingHost {
public:
    Stage current { Stage::File };
    std::u16string path;
    bool checked { false };
    int autoplay_starts { 0 };
    bool autoplay_pending { false };
    int invalid_reports { 0 };
    double shown_length { -1 }, shown_from { -1 }, shown_to { -1 };

    Stage stage() const override { return current; }
    void show_stage(Stage stage) override { current = stage; }
    std::u16string selected_path() const override { return path; }
    void set_preview_checked(bool c) override { checked = c; }
    bool preview_checked() const override { return checked; }
    void show_positions(double length, double from, double to) override
    {
        shown_length = length;
        shown_from = from;
        shown_to = to;
    }
    void start_autoplay_timer() override
    {
        ++autoplay_starts;
        autoplay_pending = true;
    }
    void kill_autoplay_timer() override { autoplay_pending = false; }
    void report_invalid_media() override { ++invalid_reports; }
    void tell(MarkingNotice notice, std::u16string_view) override { notices.push_back(notice); }
    std::vector<MarkingNotice> notices;
};

class MarkingTest : public ::testing::Test {
protected:
    // A file chosen and its automatic start reached.
    void start_playing(const std::string& file)
    {
        host.path = pelmo::from_utf8(file);
        marking.begin_marking(host.path);
        ASSERT_EQ(host.current, Stage::Start);
        marking.on_autoplay();
        ASSERT_TRUE(marking.has_media());
    }
    void TearDown() override { marking.stop_playback(); }

    tonaro::testing::TestFolder folder;
    FakeHost host;
    Marking marking { host };
};

bool wait_for(const std::function<bool()>& condition, int seconds = 20)
{
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > give_up)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Where a stretch of decoded audio lies in the whole decoded file, in
// frames: the offset of best fit for a window taken `skip` frames into
// `part` (past the first frames a decoder may make after a jump).
long locate(const std::vector<int16_t>& whole, const std::vector<int16_t>& part, int channels, long limit)
{
    const long skip = 4608, window = 2048;
    long best = -1;
    double best_error = 1e300;
    for (long offset = 0; offset <= limit; ++offset) {
        const long base = (offset + skip) * channels;
        if (base + window * channels > long(whole.size()) || (skip + window) * channels > long(part.size()))
            break;
        double error = 0;
        for (long i = 0; i < window * channels && error < best_error; ++i) {
            const double d = double(whole[base + i]) - part[skip * channels + i];
            error += d * d;
        }
        if (error < best_error) {
            best_error = error;
            best = offset;
        }
    }
    return best;
}

std::vector<int16_t> decode_from(const std::u16string& path, int32_t units)
{
    auto media = open_media(path);
    media->control().seek(units);
    media->reset();
    return test::as_s16(test::drain(media->source(), 4096, nullptr, 64));
}

}

TEST_F(MarkingTest, OnlyAPlayableFileStartsTheStartStage)
{
    const std::string text = folder / "notes.mp3";
    std::ofstream(text) << "not audio at all, no frames in here";
    host.path = pelmo::from_utf8(text);
    marking.begin_marking(host.path);
    EXPECT_EQ(host.invalid_reports, 1);
    EXPECT_EQ(host.current, Stage::File);

    const std::string wav = tonaro::testing::make_audio(Format::Pcm, 1.0, "one.wav");
    host.path = pelmo::from_utf8(wav);
    marking.begin_marking(host.path);
    EXPECT_EQ(host.current, Stage::Start);
    EXPECT_TRUE(host.autoplay_pending);
    EXPECT_FALSE(marking.has_media()); // playback waits for the timer
    EXPECT_EQ(marking.start_mark(), -1);
    EXPECT_EQ(marking.finish_mark(), 176400);
    EXPECT_EQ(host.shown_to, 0);

    marking.on_autoplay();
    EXPECT_TRUE(marking.has_media());
    EXPECT_FALSE(host.autoplay_pending);
    EXPECT_TRUE(host.checked);
    EXPECT_FALSE(marking.player().is_finished());
}

TEST_F(MarkingTest, AFileThatVanishedBeforeItsStartReturnsToTheFileStage)
{
    const std::string wav = folder / "gone.wav";
    std::filesystem::copy_file(tonaro::testing::make_audio(Format::Pcm, 1.0, "one.wav"), wav);
    host.path = pelmo::from_utf8(wav);
    marking.begin_marking(host.path);
    std::filesystem::remove(wav);
    marking.on_autoplay();
    EXPECT_EQ(host.current, Stage::File);
    EXPECT_FALSE(marking.has_media());
    EXPECT_FALSE(host.checked);
}

TEST_F(MarkingTest, MarkingBeforeAnythingWasHeardStartsAtZero)
{
    start_playing(tonaro::testing::make_audio(Format::Vorbis, 2.0, "two.ogg"));
    marking.stop_playback(); // nothing played: the played position is 0
    marking.set_start();
    EXPECT_EQ(marking.start_mark(), 0);
    EXPECT_EQ(host.current, Stage::ExactStart);
}

// A nudge is a tenth of a second of audio whatever the format counts in:
// the audio found at the nudged mark is the audio 0.3 s into the file.
TEST_F(MarkingTest, NudgesMoveByATenthOfASecondOfAudioInEveryFormat)
{
    for (const auto& format : tonaro::testing::all_formats()) {
        SCOPED_TRACE(format.name);
        const std::string file = tonaro::testing::make_audio(format.format, 3.0,
            std::string("nudge.") + format.name + "." + format.extension);
        start_playing(file);
        marking.stop_playback();
        marking.set_start(); // at 0: nothing was heard
        marking.confirm();
        ASSERT_EQ(host.current, Stage::Finish);
        // Playback again, so that nudges have a media to count in.
        ASSERT_TRUE(marking.play_from(host.path, 0));
        for (int i = 0; i < 3; ++i)
            marking.nudge_start(Direction::Right);
        const int32_t mark = marking.start_mark();
        MediaControl& media = marking.media();
        EXPECT_NEAR(units_to_seconds(media, mark), 0.3, 3 / media.units_per_second());

        const int rate = media.rate(), channels = media.channels();
        const auto whole = decode_from(host.path, 0);
        const auto part = decode_from(host.path, mark);
        const long found = locate(whole, part, channels, long(rate * 0.6));
        ASSERT_GE(found, 0);
        // Within a unit's worth of the mark; for MP3 within three frames: the
        // reader starts at the next whole frame and a decoder started
        // afresh cannot rebuild the two after it.
        const double slack
            = 3 / media.units_per_second() + (format.format == Format::Mp3 ? 3 * 1152.0 / rate : 0.0);
        EXPECT_NEAR(double(found) / rate, 0.3, slack);

        for (int i = 0; i < 5; ++i)
            marking.nudge_start(Direction::Left);
        EXPECT_EQ(marking.start_mark(), 0);
        marking.stop_playback();
    }
}

TEST_F(MarkingTest, NudgedMarksStayInsideTheFile)
{
    start_playing(tonaro::testing::make_audio(Format::Pcm, 1.0, "one.wav"));
    const int32_t size = marking.media().size(), step = MarkSpans::of(marking.media()).nudge_step;
    EXPECT_EQ(step, 17640); // 0.1 s of 44.1 kHz 16-bit stereo in bytes
    for (int i = 0; i < 30; ++i) {
        marking.nudge_start(Direction::Right);
        marking.nudge_finish(Direction::Right);
    }
    EXPECT_EQ(marking.start_mark(), size - step);
    EXPECT_EQ(marking.finish_mark(), size);
    for (int i = 0; i < 30; ++i) {
        marking.nudge_start(Direction::Left);
        marking.nudge_finish(Direction::Left);
    }
    EXPECT_EQ(marking.start_mark(), 0);
    EXPECT_EQ(marking.finish_mark(), 0);
}

// Too short a selection is said, and the end loops on to be moved away.
TEST_F(MarkingTest, ASelectionOfExactlyTheMinimumIsRefusedAndTheEndStaysToBeMoved)
{
    const std::string wav = tonaro::testing::make_audio(Format::Pcm, 1.0, "one.wav");
    for (int steps_left : { 8, 7 }) {
        SCOPED_TRACE(steps_left);
        host.notices.clear();
        start_playing(wav);
        marking.stop_playback();
        marking.set_start(); // 0
        marking.confirm();
        ASSERT_TRUE(marking.play_from(host.path, 0));
        host.current = Stage::ExactFinish;
        for (int i = 0; i < 20; ++i)
            marking.nudge_finish(Direction::Right); // the end: 1 s
        for (int i = 0; i < steps_left; ++i)
            marking.nudge_finish(Direction::Left);
        marking.confirm();
        // 8 steps left: 0.2 s exactly, not longer than the minimum.
        const bool too_short = steps_left == 8;
        EXPECT_EQ(host.current, too_short ? Stage::ExactFinish : Stage::Save);
        EXPECT_EQ(marking.has_media(), too_short);
        EXPECT_EQ(host.notices,
            too_short ? std::vector<MarkingNotice> { MarkingNotice::TooShort }
                      : std::vector<MarkingNotice> {});
        if (too_short) {
            // One nudge away and the selection is long enough.
            marking.nudge_finish(Direction::Right);
            marking.confirm();
            EXPECT_EQ(host.current, Stage::Save);
            EXPECT_FALSE(marking.has_media());
        }
    }
}

TEST_F(MarkingTest, LeftNearTheBeginningStopsAndStartsAgainASecondLater)
{
    start_playing(tonaro::testing::make_audio(Format::Pcm, 40.0, "forty.wav"));
    EXPECT_TRUE(marking.on_arrow_key(Direction::Left));
    EXPECT_FALSE(marking.has_media());
    EXPECT_TRUE(host.autoplay_pending);
    EXPECT_EQ(host.autoplay_starts, 2);
    // Right before the automatic start begins at once, a twentieth in.
    EXPECT_TRUE(marking.on_arrow_key(Direction::Right));
    ASSERT_TRUE(marking.has_media());
    EXPECT_FALSE(host.autoplay_pending);
    EXPECT_GE(marking.media().position(), marking.media().size() / 20);
    // Arrows in other stages are not taken.
    host.current = Stage::ExactStart;
    EXPECT_FALSE(marking.on_arrow_key(Direction::Left));
}

TEST_F(MarkingTest, AJumpOnThePositionBarNeverGoesBeforeTheStartMark)
{
    start_playing(tonaro::testing::make_audio(Format::Pcm, 40.0, "forty.wav"));
    marking.player().stop(); // nothing plays or pulls meanwhile
    marking.set_start();
    marking.nudge_start(Direction::Right);
    const int32_t mark = marking.start_mark();
    ASSERT_GE(mark, 17640);
    marking.seek_fraction(0.0);
    EXPECT_EQ(marking.media().position(), mark);
    marking.seek_fraction(0.5);
    EXPECT_EQ(marking.media().position(), marking.media().size() / 2);
}

TEST_F(MarkingTest, APhoneCallStopsMarkingAndThePreview)
{
    start_playing(tonaro::testing::make_audio(Format::Pcm, 5.0, "five.wav"));
    marking.on_call_check();
    EXPECT_EQ(host.current, Stage::Start); // no call yet
    ASSERT_TRUE(pelmo::write_dword(u"HKEY_LOCAL_MACHINE\\System\\State\\Phone", u"Active Call Count", 1));
    marking.on_call_check();
    EXPECT_EQ(host.current, Stage::File);
    EXPECT_FALSE(marking.has_media());

    // In the save stage only the preview stops.
    host.current = Stage::Save;
    marking.toggle_preview(true);
    ASSERT_TRUE(marking.has_media());
    marking.on_call_check();
    EXPECT_EQ(host.current, Stage::Save);
    EXPECT_FALSE(marking.has_media());
    EXPECT_FALSE(host.checked);
}

TEST_F(MarkingTest, TheStartLoopJumpsBackAfterFourSecondsOfAudio)
{
    start_playing(tonaro::testing::make_audio(Format::Pcm, 10.0, "ten.wav"));
    marking.set_start();
    const int32_t mark = marking.start_mark();
    ASSERT_EQ(host.current, Stage::ExactStart);
    // Ticks leave the loop alone until four seconds of audio have passed
    // the fade filter; the next tick jumps back to the mark.
    double longest = 0;
    ASSERT_TRUE(wait_for([&] {
        const double before = marking.fade().elapsed();
        longest = std::max(longest, before);
        marking.on_tick();
        return before > 4.0;
    }));
    EXPECT_LT(longest, 4.3); // not long after the four seconds
    EXPECT_LT(marking.fade().elapsed(), 0.5);
    EXPECT_LT(marking.media().position(), mark + 2 * 176400);
    EXPECT_EQ(marking.start_mark(), mark);
    // The bar shows a position inside the loop window.
    EXPECT_GE(host.shown_to, mark);
    EXPECT_LE(host.shown_to, mark + MarkSpans::of(marking.media()).loop_window);
}
