// Marking through the program: nudges in every format, the start and
// finish loops, leaving with Cancel or Esc, a file handed over on the
// command line, the device kept awake while playing.

#include "tests/app/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/MessageBox.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Registry.h"
#include "pelmo/system/Text.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;

namespace {

std::vector<MusicFile> one_of_each()
{
    std::vector<MusicFile> files;
    for (const FormatInfo& format : all_formats())
        files.push_back({ format.format, 3.0, std::string("f_") + format.name + "." + format.extension });
    return files;
}

// Whether a platform message box is showing.
bool message_box_shown() { return find_window(dialog_class_name) != nullptr; }

}

// The arrow buttons of both exact stages move their mark by a tenth of a
// second of audio, whatever unit the format counts in: each row nudges one
// mark four times and must come out two tenths away, in either direction.
TEST(MarkingGui, NudgesOfEitherMarkAreATenthOfASecondInEveryFormat)
{
    struct Nudges {
        Stage stage;
        bool rightwards; // three this way, one back
    };
    const Nudges table[] = {
        { Stage::ExactStart, true },
        { Stage::ExactFinish, true },
        { Stage::ExactFinish, false },
    };
    if (!run_in_e2e_folder(one_of_each()))
        return;
    run_program({}, [&](Session& s) {
        const auto mark_of = [&](Stage stage) {
            return s.ui([&] {
                Marking& m = s.form().marking();
                return stage == Stage::ExactStart ? m.start_mark() : m.finish_mark();
            });
        };
        const auto nudge = [&](Stage stage, bool rightwards) {
            PanelExact& panel = *s.ui([&] {
                return stage == Stage::ExactStart ? &s.form().exact_start_panel()
                                                  : &s.form().exact_finish_panel();
            });
            const pelmo::Control& ahead = rightwards ? panel.right : panel.left;
            const pelmo::Control& back = rightwards ? panel.left : panel.right;
            const auto before = mark_of(stage);
            s.tap(ahead);
            s.tap(ahead);
            s.tap(back);
            s.tap(ahead);
            // Two tenths in the format's own unit, a unit short at most.
            const auto after = mark_of(stage);
            const double moved = s.ui([&] {
                return units_to_seconds(s.form().marking().media(), after - before) * (rightwards ? 1 : -1);
            });
            const double unit = s.ui([&] { return 1 / s.form().marking().media().units_per_second(); });
            EXPECT_LE(moved, 0.2 + 1e-9);
            EXPECT_GT(moved, 0.2 - 2 * unit);
        };
        for (const FormatInfo& format : all_formats()) {
            SCOPED_TRACE(format.name);
            choose_file(s, pelmo::from_utf8(std::string("f_") + format.name + "." + format.extension));
            ASSERT_TRUE(s.wait_stage(Stage::Start));
            ASSERT_TRUE(wait_playing(s));
            s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
            ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
            for (const Nudges& row : table) {
                SCOPED_TRACE(row.stage == Stage::ExactStart ? "start"
                        : row.rightwards                    ? "finish, right"
                                                            : "finish, left");
                if (row.stage == Stage::ExactFinish
                    && s.ui([&] { return s.form().stage(); }) != Stage::ExactFinish) {
                    s.key(VK_RETURN); // confirm the start
                    ASSERT_TRUE(s.wait_stage(Stage::Finish));
                    // Far enough from both ends of the 3 s file for a nudge
                    // either way.
                    ASSERT_TRUE(s.wait([&] {
                        Marking& m = s.form().marking();
                        return m.has_media() && units_to_seconds(m.media(), m.played_position()) >= 1.5;
                    }));
                    s.soft_left(); // "Finish"
                    ASSERT_TRUE(s.wait_stage(Stage::ExactFinish));
                }
                nudge(row.stage, row.rightwards);
            }
            s.key(VK_ESCAPE);
            ASSERT_TRUE(s.wait_stage(Stage::File));
        }
    });
}

TEST(MarkingGui, TheStartLoopComesBackAfterFourSecondsOfAudio)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 12.0, "long.wav" } }))
        return;
    run_program({}, [](Session& s) {
        choose_file(s, u"long.wav");
        ASSERT_TRUE(s.wait_stage(Stage::Start));
        ASSERT_TRUE(wait_playing(s));
        s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
        ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
        const int32_t start = s.ui([&] { return s.form().marking().start_mark(); });
        // Four seconds of audio pass the fade filter after the start is
        // set, then the loop jumps back to it. The reader was ahead of what
        // was heard by the player's queue (1.2 s) and reads in chunks of
        // 16384 frames (0.37 s), and the loop is checked every 0.1 s.
        int32_t furthest = start;
        ASSERT_TRUE(s.wait(
            [&] {
                Marking& m = s.form().marking();
                if (!m.has_media())
                    return false;
                const int32_t position = m.media().position();
                furthest = std::max(furthest, position);
                return position < furthest;
            },
            10));
        const double seconds_ahead
            = s.ui([&] { return units_to_seconds(s.form().marking().media(), furthest - start); });
        EXPECT_GE(seconds_ahead, 4.0);
        EXPECT_LT(seconds_ahead, 4.0 + 1.2 + 0.38 + 0.1);
        const double back_at = s.ui([&] {
            Marking& m = s.form().marking();
            return units_to_seconds(m.media(), m.media().position() - start);
        });
        EXPECT_GE(back_at, 0.0);
        EXPECT_LT(back_at, 1.5);
        EXPECT_EQ(s.ui([&] { return s.form().marking().start_mark(); }), start);
    });
}

TEST(MarkingGui, CancelAndEscReturnToTheFilesAndStopPlayback)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 8.0, "song.wav" } }))
        return;
    run_program({}, [](Session& s) {
        // Esc in the start stage.
        choose_file(s, u"song.wav");
        ASSERT_TRUE(s.wait_stage(Stage::Start));
        ASSERT_TRUE(wait_playing(s));
        s.key(VK_ESCAPE);
        ASSERT_TRUE(s.wait_stage(Stage::File));
        EXPECT_FALSE(s.ui([&] { return s.form().marking().has_media(); }));
        // The soft key's menu "Cancel" in the exact-start stage.
        choose_file(s, u"song.wav");
        ASSERT_TRUE(wait_playing(s));
        s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
        ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
        s.soft_right(); // "Menu" holding "Cancel"
        s.key(VK_DOWN);
        s.key(VK_RETURN);
        ASSERT_TRUE(s.wait_stage(Stage::File));
        EXPECT_FALSE(s.ui([&] { return s.form().marking().has_media(); }));
        // Esc in the file stage is the browser's (at the music folder: up).
        const std::u16string music = s.ui([&] { return s.form().file_list().folder(); });
        s.key(VK_ESCAPE);
        ASSERT_TRUE(s.wait([&] { return s.form().file_list().folder() != music; }));
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::File);
    });
}

TEST(MarkingGui, APhoneCallStopsMarking)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 8.0, "song.wav" } }))
        return;
    run_program({}, [](Session& s) {
        choose_file(s, u"song.wav");
        ASSERT_TRUE(wait_playing(s));
        ASSERT_TRUE(pelmo::write_dword(u"HKEY_LOCAL_MACHINE\\System\\State\\Phone", u"Active Call Count", 1));
        ASSERT_TRUE(s.wait_stage(Stage::File, 3));
        EXPECT_FALSE(s.ui([&] { return s.form().marking().has_media(); }));
    });
}

TEST(MarkingGui, AFileNamedOnTheCommandLineOpensInTheStartStage)
{
    if (!run_in_e2e_folder({ { Format::Mp3, 4.0, "given.mp3" }, { Format::Pcm, 1.0, "other.wav" } },
            [](const ProgramFolder& folder) { folder.write("music/fake.mp3", "no audio in here at all"); }))
        return;
    CommandLine line;
    line.file = device(music_folder() / "given.mp3");
    run_program(line, [&](Session& s) {
        ASSERT_TRUE(s.wait_stage(Stage::Start));
        EXPECT_EQ(s.ui([&] { return s.form().file_list().selected_path(); }), line.file);
        ASSERT_TRUE(wait_playing(s));
    });
    // A file no reader takes: "Invalid_media_type" in the skin's report
    // (not the plainer platform box), and the browser stays.
    line.file = device(music_folder() / "fake.mp3");
    run_program(line, [&](Session& s) {
        ASSERT_TRUE(wait_form(s, u"FormReport"));
        EXPECT_FALSE(message_box_shown());
        EXPECT_EQ(label_text(s, u"frmReport"), text_of(s, u"Invalid_media_type"));
        s.key(VK_RETURN);
        ASSERT_TRUE(wait_form(s, u"FormMain"));
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::File);
    });
}

// The position bar shows in the marking stages and takes the pen only in
// the start and finish stages; a tap left of the start mark goes to it.
TEST(MarkingGui, ThePositionBarJumpsButNeverBeforeTheStartMark)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 20.0, "twenty.wav" } }))
        return;
    run_program({}, [](Session& s) {
        const pelmo::Control* bar = s.ui([&] { return &s.form().position_bar(); });
        EXPECT_FALSE(s.ui([&] { return bar->is_visible(); }));
        choose_file(s, u"twenty.wav");
        ASSERT_TRUE(s.wait_stage(Stage::Start));
        EXPECT_TRUE(s.ui([&] { return bar->is_visible() && bar->is_enabled(); }));
        ASSERT_TRUE(wait_playing(s));
        // Half way along: the middle of the file.
        const pelmo::Rect r = s.screen_rect(*bar);
        s.tap({ r.left + r.width() / 2, r.top + r.height() / 2 });
        ASSERT_TRUE(s.wait([&] {
            Marking& m = s.form().marking();
            return m.has_media() && units_to_seconds(m.media(), m.played_position()) > 9.0;
        }));
        s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
        ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
        EXPECT_TRUE(s.ui([&] { return bar->is_visible() && !bar->is_enabled(); }));
        const int32_t start = s.ui([&] { return s.form().marking().start_mark(); });
        s.key(VK_RETURN);
        ASSERT_TRUE(s.wait_stage(Stage::Finish));
        // The very left of the bar: the start mark, not the file's start.
        s.tap({ r.left + 1, r.top + r.height() / 2 });
        const int32_t position = s.ui([&] { return s.form().marking().media().position(); });
        EXPECT_GE(position, start);
        EXPECT_LT(s.ui([&] { return units_to_seconds(s.form().marking().media(), position - start); }), 2.0);
        s.key(VK_ESCAPE);
        ASSERT_TRUE(s.wait_stage(Stage::File));
        EXPECT_FALSE(s.ui([&] { return bar->is_visible(); }));
    });
}

// Fine-tuning the finish: the four seconds before the finish mark play
// again and again, each turn from one loop window before the mark once
// playback has passed it; with the start mark nearer than that, from the
// start mark. An Ogg file counts in sample frames, where four seconds
// reckoned from the bitrate would be far off. The reader runs ahead of
// what is heard by the chunks it reads and the loop is checked every 0.1 s.
TEST(MarkingGui, TheFinishLoopEndsAtTheFinishMarkAndComesBack)
{
    if (!run_in_e2e_folder({ { Format::Vorbis, 12.0, "long.ogg" } }))
        return;
    run_program({}, [](Session& s) {
        for (const double finish_at : { 6.5, 2.5 }) {
            SCOPED_TRACE(::testing::Message() << "finish at " << finish_at << " s");
            choose_file(s, u"long.ogg");
            ASSERT_TRUE(s.wait_stage(Stage::Start));
            ASSERT_TRUE(wait_playing(s));
            const auto played_at_least = [&](double seconds) {
                Marking& m = s.form().marking();
                return m.has_media() && units_to_seconds(m.media(), m.played_position()) >= seconds;
            };
            ASSERT_TRUE(s.wait([&] { return played_at_least(0.5); }));
            s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
            ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
            s.key(VK_RETURN);
            ASSERT_TRUE(s.wait_stage(Stage::Finish));
            ASSERT_TRUE(s.wait([&] { return played_at_least(finish_at); }, 15));
            s.soft_left(); // "Finish"
            ASSERT_TRUE(s.wait_stage(Stage::ExactFinish));
            double start = 0, finish = 0;
            s.ui([&] {
                Marking& m = s.form().marking();
                start = units_to_seconds(m.media(), m.start_mark());
                finish = units_to_seconds(m.media(), m.finish_mark());
            });
            ASSERT_GT(finish - start, 1.0);
            const double loop_start = std::max(start, finish - 4.0);

            // The reader goes past the finish mark, then back to the loop's start.
            double furthest = 0, back_at = 0, faded = 0;
            ASSERT_TRUE(s.wait(
                [&] {
                    Marking& m = s.form().marking();
                    if (!m.has_media())
                        return false;
                    const double position = units_to_seconds(m.media(), m.media().position());
                    // Rising, or the stage's own first seek into the loop (seen
                    // when the stage began before the first look): not the turn.
                    if (position >= furthest || furthest < finish) {
                        furthest = position;
                        return false;
                    }
                    back_at = position;
                    faded = m.fade().elapsed();
                    return true;
                },
                10));
            EXPECT_GT(furthest, finish);
            EXPECT_LT(furthest, finish + 0.6);
            EXPECT_GE(back_at, loop_start - 1e-6);
            EXPECT_LT(back_at, loop_start + 1.0);
            // The fade-in begins anew with each turn.
            EXPECT_LT(faded, 1.0);
            EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::ExactFinish);
            s.key(VK_ESCAPE);
            ASSERT_TRUE(s.wait_stage(Stage::File));
        }
    });
}

// The device is kept awake on every tick while a file plays, and only
// then (the desktop has no idle timer: the reset is a logged no-op).
TEST(MarkingGui, PlayingKeepsTheDeviceAwakeOnEveryTick)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 8.0, "song.wav" } }, [](const ProgramFolder& folder) {
            folder.write("registry.ini", "[HKEY_CURRENT_USER\\Software\\ZEMA]\nLog=dword:1\n");
        }))
        return;
    const auto resets = [] {
        pelmo::flush_log();
        std::ifstream in(pelmo::log_file_path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
        size_t count = 0;
        for (size_t at = text.find(u"SystemIdleTimerReset\n"); at != std::u16string::npos;
             at = text.find(u"SystemIdleTimerReset\n", at + 1))
            ++count;
        return count;
    };
    const auto wait_resets = [&](size_t count) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (resets() < count) {
            if (std::chrono::steady_clock::now() > give_up)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    };
    run_program({}, [&](Session& s) {
        s.settle();
        EXPECT_EQ(resets(), 0u);
        choose_file(s, u"song.wav");
        ASSERT_TRUE(wait_playing(s));
        EXPECT_TRUE(wait_resets(resets() + 5));
        s.key(VK_ESCAPE);
        ASSERT_TRUE(s.wait_stage(Stage::File));
        s.settle();
        // Three ticks of the file stage add none.
        const size_t stopped = resets();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(resets(), stopped);
    });
}
