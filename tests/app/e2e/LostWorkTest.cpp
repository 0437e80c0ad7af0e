// Work is never lost without a word: the save stage says where a ring tone
// went; a selection never saved is let go only after a question; the save
// stage starts on Listen; a song that ends before the start is marked
// plays again; a file handed over while marking waits for a yes; the
// steps back redo one mark and keep the other.

#include "tests/app/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include "app/browser/FolderTitle.h"
#include "app/forms/MessageText.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/system/Text.h"
#include "tests/app/support/ChildSpawn.h"

#include <spawn.h>

using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;

namespace {

std::u16string save_hint(Session& s)
{
    return s.ui([&] {
        pelmo::ControlLabel* hint = s.form().save_panel().hint();
        return hint ? hint->label_text() : std::u16string(u"<no hint>");
    });
}

const pelmo::Control* focused_in_save_stage(Session& s)
{
    return s.ui([&]() -> const pelmo::Control* { return s.form().save_panel().container().focused(); });
}

// Starts the built program as a second copy, which hands the file to the
// running one (this test's) and ends.
void hand_over(const std::filesystem::path& file)
{
    std::vector<std::string> args { TONARO_PROGRAM, file.string() };
    std::vector<char*> argv = null_closed(args);
    std::vector<std::string> environment = environment_strings(own_environment());
    std::vector<char*> env = null_closed(environment);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), env.data()), 0);
    EXPECT_EQ(wait_exit(pid, 20), 0);
}

}

// After Save the stage names the file and its folder in the language of
// the program, until the next action brings the note back.
TEST(LostWork, SavingSaysWhereTheRingToneWentUntilTheNextAction)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 3.0, "song.wav" } }))
        return;
    const struct {
        std::u16string language;
        std::u16string name;
    } cases[] = { { u"English", u"Tone" }, { u"Deutsch", u"Ton" }, { u"Русский", u"Мелодия" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(pelmo::to_utf8(c.language));
        start_in_language(c.language);
        run_program({}, [&](Session& s) {
            mark_range(s, u"song.wav", 0.3, 1.2);
            if (::testing::Test::HasFatalFailure())
                return;
            const std::u16string note = save_hint(s);
            save_as(s, c.name);
            ASSERT_TRUE(wait_form(s, u"FormMain", 30));
            const std::u16string saved = fill_in(text_of(s, u"Saved_as"), c.name + u".mp3", u"~/music/Rings");
            EXPECT_EQ(save_hint(s), saved);
            EXPECT_NE(saved.find(c.name), std::u16string::npos);
            // The composed screen shows the label's text, changed.
            s.paint_now();
            // The next action: the fade-out box.
            s.tap(*s.ui([&] { return s.form().save_panel().fade_out_box(); }));
            EXPECT_TRUE(s.wait([&] { return s.form().save_panel().hint()->label_text() == note; }));
        });
    }
}

// On a smartphone the same: Save on the screen, the note, and the
// question when Back leaves the selection unsaved.
TEST(LostWork, OnASmartphoneTheNoteAndTheQuestionAreThereToo)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 3.0, "song.wav" } }, {},
            { "TONARO_EDITION=smartphone", "TONARO_SCREEN=240x320" }))
        return;
    run_program({}, [&](Session& s) {
        mark_range(s, u"song.wav", 0.3, 1.2);
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ(focused_in_save_stage(s), s.ui([&] { return &s.form().save_panel().play; }));
        s.key(VK_TBACK);
        ASSERT_TRUE(wait_form(s, u"FormYesNo"));
        EXPECT_EQ(label_text(s, u"frmReport"), text_of(s, u"Discard_selection"));
        s.key(VK_TBACK); // Back answers no
        ASSERT_TRUE(wait_form(s, u"FormMain"));
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::Save);
        s.tap(*s.ui([&] { return &s.form().save_panel().save; }));
        ASSERT_TRUE(wait_form(s, u"FormSave"));
        s.soft_left(); // the dialog's OK
        ASSERT_TRUE(
            s.wait([&] { return pelmo::Form::current() == &s.form() && s.form().save_panel().shows_saved(); },
                30));
        EXPECT_EQ(save_hint(s), fill_in(text_of(s, u"Saved_as"), u"song_001.mp3", u"~/docs"));
        s.key(VK_TBACK); // saved: no question
        EXPECT_TRUE(s.wait_stage(Stage::File));
    });
}

// Esc, the "Cancel" soft key and "Exit" leave an unsaved selection only
// after "Discard this selection?" is answered yes; no keeps it; once
// saved they ask nothing. The save stage begins on Listen each time.
TEST(LostWork, LeavingAnUnsavedSelectionAsksFirst)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 3.0, "song.wav" } }))
        return;
    enum class Way { Esc, CancelKey, ExitButton };
    for (Way way : { Way::Esc, Way::CancelKey, Way::ExitButton }) {
        SCOPED_TRACE(int(way));
        run_program({}, [&](Session& s) {
            const auto leave = [&] {
                switch (way) {
                case Way::Esc:
                    s.key(VK_ESCAPE);
                    break;
                case Way::CancelKey:
                    choose_from_menu(s, u"Cancel");
                    break;
                case Way::ExitButton:
                    s.tap(*s.ui([&] { return &s.form().save_panel().exit; }));
                    break;
                }
            };
            mark_range(s, u"song.wav", 0.3, 1.2);
            if (::testing::Test::HasFatalFailure())
                return;
            const pelmo::Control* play = s.ui([&] { return &s.form().save_panel().play; });
            EXPECT_EQ(focused_in_save_stage(s), play);
            // The focus walks away from Listen.
            s.key(VK_DOWN);
            s.key(VK_DOWN);
            EXPECT_NE(focused_in_save_stage(s), play);
            leave();
            ASSERT_TRUE(wait_form(s, u"FormYesNo"));
            EXPECT_EQ(label_text(s, u"frmReport"), text_of(s, u"Discard_selection"));
            tap_button(s, u"btnNo");
            ASSERT_TRUE(wait_form(s, u"FormMain"));
            EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::Save);
            EXPECT_FALSE(s.ui([&] { return s.form().exit_requested(); }));
            leave();
            ASSERT_TRUE(wait_form(s, u"FormYesNo"));
            tap_button(s, u"btnYes");
            if (way == Way::ExitButton) {
                EXPECT_TRUE(s.wait_ended());
                return;
            }
            ASSERT_TRUE(s.wait_stage(Stage::File));
            // A new selection starts on Listen again; saved, it goes at once.
            mark_range(s, u"song.wav", 0.3, 1.2);
            if (::testing::Test::HasFatalFailure())
                return;
            EXPECT_EQ(focused_in_save_stage(s), play);
            save_as(s, u"");
            ASSERT_TRUE(wait_form(s, u"FormMain", 30));
            leave();
            ASSERT_TRUE(s.wait_stage(Stage::File));
        });
    }
}

// A song that ends before the start is marked says so, and the start stage
// plays it again from its beginning.
TEST(LostWork, ASongThatEndsBeforeTheStartIsMarkedPlaysAgain)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "short.wav" } }))
        return;
    run_program({}, [](Session& s) {
        choose_file(s, u"short.wav");
        ASSERT_TRUE(wait_playing(s));
        ASSERT_TRUE(wait_form(s, u"FormReport", 10));
        EXPECT_EQ(label_text(s, u"frmReport"), text_of(s, u"Song_ended"));
        tap_button(s, u"btnOk");
        ASSERT_TRUE(wait_form(s, u"FormMain"));
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::Start);
        ASSERT_TRUE(wait_playing(s));
        EXPECT_LT(played_seconds(s), 0.6);
        // And the start can be marked this time.
        s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
        EXPECT_TRUE(s.wait_stage(Stage::ExactStart));
    });
}

// A file handed over by a second start while another is marked: a question
// first; no keeps the marking, yes opens the new file.
TEST(LostWork, AFileHandedOverWhileMarkingAsksBeforeReplacingIt)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 8.0, "first.wav" }, { Format::Pcm, 8.0, "second.wav" } }))
        return;
    run_program({}, [](Session& s) {
        choose_file(s, u"first.wav");
        ASSERT_TRUE(wait_playing(s));
        s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
        ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
        const int32_t start = s.ui([&] { return s.form().marking().start_mark(); });
        hand_over(music_folder() / "second.wav");
        ASSERT_TRUE(wait_form(s, u"FormYesNo"));
        EXPECT_EQ(label_text(s, u"frmReport"), fill_in(text_of(s, u"Replace_marked_file"), u"second.wav"));
        tap_button(s, u"btnNo");
        ASSERT_TRUE(wait_form(s, u"FormMain"));
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::ExactStart);
        EXPECT_EQ(s.ui([&] { return s.form().marking().start_mark(); }), start);
        EXPECT_EQ(s.ui([&] { return s.form().file_list().selected_path(); }),
            device(music_folder() / "first.wav"));
        // A file that is not there: said so, and the marking goes on.
        hand_over(music_folder() / "gone.wav");
        ASSERT_TRUE(wait_form(s, u"FormReport"));
        EXPECT_EQ(label_text(s, u"frmReport"), fill_in(text_of(s, u"No_such_file"), u"~/music/gone.wav"));
        tap_button(s, u"btnOk");
        ASSERT_TRUE(wait_form(s, u"FormMain"));
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::ExactStart);
        EXPECT_EQ(s.ui([&] { return s.form().marking().start_mark(); }), start);
        hand_over(music_folder() / "second.wav");
        ASSERT_TRUE(wait_form(s, u"FormYesNo"));
        tap_button(s, u"btnYes");
        ASSERT_TRUE(s.wait([&] {
            return s.form().stage() == Stage::Start
                && s.form().file_list().selected_path() == device(music_folder() / "second.wav");
        }));
    });
}

// The steps back: from the save stage the end is marked again, the start
// kept; from the exact-finish stage the start is, the end kept, and the
// new start leads straight back to the save stage.
TEST(LostWork, AStepBackRedoesOneMarkAndKeepsTheOther)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 8.0, "song.wav" } }))
        return;
    run_program({}, [](Session& s) {
        mark_range(s, u"song.wav", 0.5, 2.0);
        if (::testing::Test::HasFatalFailure())
            return;
        const int32_t start = s.ui([&] { return s.form().marking().start_mark(); });
        choose_from_menu(s, u"RedoFinish");
        ASSERT_TRUE(s.wait_stage(Stage::Finish));
        ASSERT_TRUE(wait_playing(s));
        EXPECT_EQ(s.ui([&] { return s.form().marking().start_mark(); }), start);
        // Playing on from the start mark.
        EXPECT_TRUE(s.wait([&] {
            Marking& m = s.form().marking();
            return m.has_media() && m.played_position() >= start;
        }));
        ASSERT_TRUE(s.wait([&] {
            Marking& m = s.form().marking();
            return m.has_media() && units_to_seconds(m.media(), m.played_position() - start) > 1.0;
        }));
        s.soft_left(); // "Finish"
        ASSERT_TRUE(s.wait_stage(Stage::ExactFinish));
        const int32_t finish = s.ui([&] { return s.form().marking().finish_mark(); });
        choose_from_menu(s, u"RedoStart");
        ASSERT_TRUE(s.wait_stage(Stage::Start));
        ASSERT_TRUE(wait_playing(s));
        EXPECT_LT(played_seconds(s), 0.6); // from the beginning
        s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
        ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
        s.key(VK_RETURN);
        ASSERT_TRUE(s.wait_stage(Stage::Save));
        EXPECT_EQ(s.ui([&] { return s.form().marking().finish_mark(); }), finish);
        EXPECT_LT(s.ui([&] { return s.form().marking().start_mark(); }), finish);
    });
}
