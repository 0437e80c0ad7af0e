// The whole ring-tone workflow through the real program: browse, select,
// listen, mark the start, nudge it, confirm, mark the finish, nudge,
// confirm, save or assign.

#include "tests/app/e2e/E2eSupport.h"
#include "tests/app/support/RingToneCheck.h"

#include <gtest/gtest.h>

#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Registry.h"
#include "pelmo/system/Text.h"

using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;

TEST(Workflow, MarkingAStartAndAFinishByEarReachesTheSaveStage)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 8.0, "song.wav" } }))
        return;
    const int code = run_program({}, [](Session& s) {
        // The browser starts in the music folder.
        ASSERT_EQ(s.ui([&] { return s.form().file_list().folder(); }), device(music_folder()));
        choose_file(s, u"song.wav");
        ASSERT_TRUE(s.wait_stage(Stage::Start));
        ASSERT_TRUE(wait_playing(s));
        ASSERT_TRUE(s.wait([&] { return s.form().marking().played_position() > 0; }));
        s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
        ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
        const int32_t start = s.ui([&] { return s.form().marking().start_mark(); });
        EXPECT_GT(start, 0);
        const pelmo::Control* right = s.ui([&] { return &s.form().exact_start_panel().right; });
        for (int i = 0; i < 3; ++i)
            s.tap(*right);
        const int32_t nudged = s.ui([&] { return s.form().marking().start_mark(); });
        EXPECT_EQ(nudged - start, 3 * 17640); // 0.3 s of 44.1 kHz 16-bit stereo
        s.key(VK_RETURN);
        ASSERT_TRUE(s.wait_stage(Stage::Finish));
        // Listening on past the start, then the finish.
        ASSERT_TRUE(s.wait([&] {
            Marking& m = s.form().marking();
            return m.has_media() && units_to_seconds(m.media(), m.played_position() - m.start_mark()) > 1.5;
        }));
        s.soft_left(); // "Finish"
        ASSERT_TRUE(s.wait_stage(Stage::ExactFinish));
        const int32_t finish = s.ui([&] { return s.form().marking().finish_mark(); });
        s.key(VK_LEFT);
        s.key(VK_LEFT);
        EXPECT_EQ(s.ui([&] { return s.form().marking().finish_mark(); }), finish - 2 * 17640);
        s.key(VK_RETURN);
        ASSERT_TRUE(s.wait_stage(Stage::Save));
        EXPECT_FALSE(s.ui([&] { return s.form().marking().has_media(); }));
    });
    EXPECT_EQ(code, 0);
}

// WAV, MP3, Ogg and M4A songs and an MP4 video all the way to a ring tone
// on the disk.
TEST(Workflow, SavingMakesALevelledMonoRingToneOfTheMarkedRange)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 5.0, "Tune.wav" }, { Format::Mp3, 5.0, "Beat.mp3" },
            { Format::Vorbis, 5.0, "Hum.ogg" }, { Format::M4a, 5.0, "Song.m4a" },
            { Format::Mp4Video, 5.0, "Clip.mp4" } }))
        return;
    struct Made {
        std::u16string file;
        MarkedRange range;
        std::u16string proposed;
    };
    std::vector<Made> made;
    run_program({}, [&](Session& s) {
        for (const char16_t* file : { u"Tune.wav", u"Beat.mp3", u"Hum.ogg", u"Song.m4a", u"Clip.mp4" }) {
            const MarkedRange range = mark_range(s, file, 0.4, 1.6);
            if (::testing::Test::HasFatalFailure())
                return;
            const std::u16string proposed = save_as(s, u"");
            // The conversion runs, closes, and the save stage is back.
            ASSERT_TRUE(wait_form(s, u"FormMain", 30));
            EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::Save);
            made.push_back({ file, range, proposed });
            s.key(VK_ESCAPE); // back to the files
            ASSERT_TRUE(s.wait_stage(Stage::File));
        }
    });
    ASSERT_EQ(made.size(), 5u);
    for (const Made& m : made) {
        SCOPED_TRACE(std::string(m.file.begin(), m.file.end()));
        // The proposed name is the source's followed by "_001".
        EXPECT_EQ(m.proposed, pelmo::base_name(m.file) + u"_001");
        const bool mp3 = m.file.ends_with(u".mp3");
        expect_ring_tone((rings_folder() / (pelmo::to_utf8(m.proposed) + ".mp3")).string(), m.range.seconds(),
            mp3 ? mp3_frames_lost_at_jump : 0.0);
    }
}

// Enter on arriving at the save stage listens; it must not reach Exit.
TEST(Workflow, TheSaveStageBeginsWithItsFocusOnListening)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 4.0, "song.wav" } }))
        return;
    run_program({}, [](Session& s) {
        mark_range(s, u"song.wav", 0.2, 1.0);
        ASSERT_TRUE(s.ui([&] { return s.form().save_panel().play.is_focused(); }));
        s.key(VK_RETURN);
        EXPECT_TRUE(s.ui([&] { return s.form().save_panel().play.is_checked(); }));
        EXPECT_FALSE(s.ui([&] { return s.form().exit_requested(); }));
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::Save);
    });
}

// A phone's M4A song and MP4 video to ring tones with taps alone: the file's
// row, the big button, the confirm button of each exact stage, Save and OK.
TEST(Workflow, TapsAloneMakeRingTonesFromAnM4aSongAndAnMp4Video)
{
    if (!run_in_e2e_folder({ { Format::M4a, 5.0, "Song.m4a" }, { Format::Mp4Video, 5.0, "Clip.mp4" } }))
        return;
    std::vector<std::pair<std::u16string, MarkedRange>> made;
    // One run for each: the program starts in the browser.
    for (const char16_t* file : { u"Song.m4a", u"Clip.mp4" }) {
        run_program({}, [&](Session& s) {
            const std::u16string wanted = device(music_folder()) + u"\\" + file;
            const pelmo::Rect row = s.ui([&] {
                FileList& list = s.form().file_list();
                const pelmo::Rect cell = list.cell_rect(row_for_path(list.entries(), wanted), 2);
                const pelmo::Point origin = client_to_screen(list.form()->window(), { cell.left, cell.top });
                return pelmo::Rect::from_size(origin, { cell.width(), cell.height() });
            });
            s.tap({ row.left + 10, row.top + row.height() / 2 });
            ASSERT_TRUE(s.wait_stage(Stage::Start));
            ASSERT_TRUE(wait_playing(s));
            ASSERT_TRUE(s.wait([&] {
                Marking& m = s.form().marking();
                return m.has_media() && units_to_seconds(m.media(), m.played_position()) >= 0.5;
            }));
            s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
            ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
            s.tap(*s.ui([&] { return &s.form().exact_start_panel().confirm; }));
            ASSERT_TRUE(s.wait_stage(Stage::Finish));
            ASSERT_TRUE(s.wait([&] {
                Marking& m = s.form().marking();
                return m.has_media() && units_to_seconds(m.media(), m.played_position()) >= 2.0;
            }));
            s.tap(*s.ui([&] { return &s.form().finish_panel().big; }));
            ASSERT_TRUE(s.wait_stage(Stage::ExactFinish));
            MarkedRange range;
            s.ui([&] {
                Marking& m = s.form().marking();
                range.start = units_to_seconds(m.media(), m.start_mark());
                range.finish = units_to_seconds(m.media(), m.finish_mark());
            });
            s.tap(*s.ui([&] { return &s.form().exact_finish_panel().confirm; }));
            ASSERT_TRUE(s.wait_stage(Stage::Save));
            const std::u16string proposed = save_as(s, u"");
            ASSERT_TRUE(wait_form(s, u"FormMain", 30));
            made.push_back({ proposed, range });
        });
    }
    ASSERT_EQ(made.size(), 2u);
    for (const auto& [proposed, range] : made)
        expect_ring_tone((rings_folder() / (pelmo::to_utf8(proposed) + ".mp3")).string(), range.seconds(),
            0.0);
}
