// Marking through the program: nudges in every format, the start loop,
// leaving with Cancel or Esc, a file handed over on the command line.

#include "tests/app/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/MessageBox.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/Registry.h"
#include "pelmo/system/Text.h"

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
bool message_box_shown()
{
    return find_window(dialog_class_name) != nullptr;
}

}

// The arrow buttons of the exact-start stage move the start by a tenth of
// a second of audio, whatever unit the format counts in.
TEST(MarkingGui, NudgesAreATenthOfASecondInEveryFormat)
{
    if (!run_in_e2e_folder(one_of_each()))
        return;
    run_program({}, [](Session& s) {
        for (const FormatInfo& format : all_formats()) {
            SCOPED_TRACE(format.name);
            choose_file(s, pelmo::from_utf8(std::string("f_") + format.name + "." + format.extension));
            ASSERT_TRUE(s.wait_stage(Stage::Start));
            ASSERT_TRUE(wait_playing(s));
            s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
            ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
            const int32_t start = s.ui([&] { return s.form().marking().start_mark(); });
            const pelmo::Control* right = s.ui([&] { return &s.form().exact_start_panel().right; });
            const pelmo::Control* left = s.ui([&] { return &s.form().exact_start_panel().left; });
            s.tap(*right);
            s.tap(*right);
            s.tap(*left);
            s.tap(*right);
            // Two tenths in the format's own unit, a unit short at most.
            const double moved = s.ui([&] {
                Marking& m = s.form().marking();
                return units_to_seconds(m.media(), m.start_mark() - start);
            });
            const double unit = s.ui([&] { return 1 / s.form().marking().media().units_per_second(); });
            EXPECT_LE(moved, 0.2 + 1e-9);
            EXPECT_GT(moved, 0.2 - 2 * unit);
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
        ASSERT_TRUE(s.wait([&] {
            Marking& m = s.form().marking();
            if (!m.has_media())
                return false;
            const int32_t position = m.media().position();
            furthest = std::max(furthest, position);
            return position < furthest;
        }, 10));
        const double seconds_ahead = s.ui([&] { return units_to_seconds(s.form().marking().media(), furthest - start); });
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
    // A file no reader takes: "Invalid_media_type", and the browser stays.
    line.file = device(music_folder() / "fake.mp3");
    run_program(line, [&](Session& s) {
        ASSERT_TRUE(s.wait([] { return message_box_shown(); }));
        const std::u16string text = s.ui([] { return get_window_text(find_window(dialog_class_name)); });
        EXPECT_EQ(text, text_of(s, u"skin_ProgramName"));
        s.key(VK_RETURN);
        ASSERT_TRUE(s.wait([] { return !message_box_shown(); }));
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::File);
    });
}
