// Every dialog answers the keyboard, in both editions: Esc (the
// smartphone's Back) leaves it as its "no" or "cancel" does, Enter chooses
// the focused or default button, Space presses a focused button. Nothing
// needs the pen.

#include "tests/app/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/MessageBox.h"
#include "pelmo/platform/window/Window.h"

using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;

namespace {

struct Edition {
    bool phone;
    std::vector<std::string> environment;
};

const Edition pocket_pc { false, { "TONARO_SCREEN=480x640" } };
const Edition smartphone { true, { "TONARO_EDITION=smartphone", "TONARO_SCREEN=240x320" } };

// Where the edition puts ring tones.
std::filesystem::path rings(const Edition& edition)
{
    return edition.phone ? program_folder() / "docs" : rings_folder();
}

// From the file stage's menu key: languages, formats, the fade length,
// Help, About, Exit.
void open_about(Session& s)
{
    s.soft_right();
    for (int i = 0; i < 5; ++i)
        s.key(VK_DOWN);
    s.key(VK_RETURN);
    ASSERT_TRUE(wait_form(s, u"FormAbout"));
}

// The save stage's "btnSave", and the dialog it opens.
void open_save_dialog(Session& s)
{
    s.tap(*s.ui([&] { return &s.form().save_panel().save; }));
    ASSERT_TRUE(wait_form(s, u"FormSave"));
}

// Over the proposed name (selected whole on a Pocket PC, not on a
// smartphone); an empty `name` leaves the field empty.
void replace_name(Session& s, std::u16string_view name)
{
    s.key(VK_END);
    for (int i = 0; i < 40; ++i)
        s.key(VK_BACK);
    if (!name.empty())
        s.type(name);
}

void every_dialog_answers_its_keys(const Edition& edition)
{
    if (!run_in_e2e_folder(
            { { Format::Pcm, 4.0, "song.wav" } },
            [](const ProgramFolder& folder) { folder.write("music/fake.mp3", "no audio in here at all"); },
            edition.environment))
        return;
    run_program({}, [&](Session& s) {
        // About: Esc and Enter close it.
        for (uint32_t key : { VK_ESCAPE, VK_RETURN }) {
            SCOPED_TRACE(key == VK_ESCAPE ? "About, Esc" : "About, Enter");
            open_about(s);
            if (::testing::Test::HasFatalFailure())
                return;
            s.key(key);
            EXPECT_TRUE(wait_form(s, u"FormMain"));
        }

        // The report of a file no reader takes: Esc (Back), Enter and, with
        // a button in focus on a Pocket PC, Space answer it; the browser
        // stays.
        std::vector<uint32_t> report_keys { VK_ESCAPE, VK_RETURN };
        if (!edition.phone)
            report_keys.push_back(VK_SPACE);
        for (uint32_t key : report_keys) {
            SCOPED_TRACE(::testing::Message() << "report, key " << key);
            choose_file(s, u"fake.mp3");
            ASSERT_TRUE(wait_form(s, u"FormReport"));
            s.key(key);
            ASSERT_TRUE(wait_form(s, u"FormMain"));
            EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::File);
        }

        mark_range(s, u"song.wav", 0.2, 1.0);
        if (::testing::Test::HasFatalFailure())
            return;

        // The save dialog: Esc cancels it (nothing is made), Enter saves.
        // A smartphone's Back first deletes in the field, as its Backspace:
        // once the field is empty it leaves.
        open_save_dialog(s);
        if (edition.phone) {
            replace_name(s, u"x");
            s.key(VK_ESCAPE);
            ASSERT_TRUE(wait_form(s, u"FormSave"));
        }
        s.key(VK_ESCAPE);
        ASSERT_TRUE(wait_form(s, u"FormMain"));
        EXPECT_TRUE(files_in(rings(edition)).empty());
        open_save_dialog(s);
        s.key(VK_RETURN);
        ASSERT_TRUE(wait_form(s, u"FormMain", 30));
        ASSERT_EQ(files_in(rings(edition)), std::vector<std::string> { "song_001.mp3" });
        const std::string made = read_file(rings(edition) / "song_001.mp3");

        // The same name again: the question. Esc is no; so is Enter, on the
        // focused "No" of a Pocket PC and as the default of a smartphone,
        // whose buttons are soft keys.
        for (uint32_t key : { VK_ESCAPE, VK_RETURN }) {
            SCOPED_TRACE(key == VK_ESCAPE ? "question, Esc" : "question, Enter");
            open_save_dialog(s);
            replace_name(s, u"song_001");
            s.key(VK_RETURN);
            ASSERT_TRUE(wait_form(s, u"FormYesNo"));
            s.key(key);
            ASSERT_TRUE(wait_form(s, u"FormMain"));
            EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::Save);
        }
        EXPECT_TRUE(read_file(rings(edition) / "song_001.mp3") == made);
        if (!edition.phone) {
            // Left goes from "No" to "Yes" beside it; Enter presses it: the
            // file is written anew (the same bytes, a new file).
            const auto written = std::filesystem::last_write_time(rings(edition) / "song_001.mp3");
            open_save_dialog(s);
            replace_name(s, u"song_001");
            s.key(VK_RETURN);
            ASSERT_TRUE(wait_form(s, u"FormYesNo"));
            s.key(VK_LEFT);
            s.key(VK_RETURN);
            ASSERT_TRUE(wait_form(s, u"FormMain", 30));
            EXPECT_NE(std::filesystem::last_write_time(rings(edition) / "song_001.mp3"), written);
        }

        // A report (an erased name): Esc and Enter close it and the save
        // dialog is there again.
        open_save_dialog(s);
        for (uint32_t key : { VK_ESCAPE, VK_RETURN }) {
            SCOPED_TRACE(key == VK_ESCAPE ? "report, Esc" : "report, Enter");
            replace_name(s, u"");
            s.key(VK_RETURN);
            ASSERT_TRUE(wait_form(s, u"FormReport"));
            EXPECT_EQ(label_text(s, u"frmReport"), text_of(s, u"Empty_name"));
            s.key(key);
            ASSERT_TRUE(wait_form(s, u"FormSave"));
        }
        s.key(VK_ESCAPE);
        ASSERT_TRUE(wait_form(s, u"FormMain"));
        EXPECT_EQ(files_in(rings(edition)), std::vector<std::string> { "song_001.mp3" });
    });
}

// The conversion form: Esc and Enter (its one button, focused on a Pocket
// PC, the default on a smartphone) cancel it, and nothing is left.
void the_conversion_cancels_by_its_keys(const Edition& edition)
{
    // Three minutes, so that the conversion lasts long enough to be seen.
    if (!run_in_e2e_folder({ { Format::Mp3, 180.0, "Three.mp3" } }, {}, edition.environment))
        return;
    run_program({}, [&](Session& s) {
        choose_file(s, u"Three.mp3");
        ASSERT_TRUE(s.wait_stage(Stage::Start));
        ASSERT_TRUE(wait_playing(s));
        s.key(VK_RETURN); // "Now"
        ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
        s.key(VK_RETURN);
        ASSERT_TRUE(s.wait_stage(Stage::Finish));
        const pelmo::Rect bar = s.screen_rect(*s.ui([&] { return &s.form().position_bar(); }));
        s.tap({ bar.left + bar.width() * 95 / 100, bar.top + bar.height() / 2 });
        ASSERT_TRUE(s.wait([&] {
            Marking& m = s.form().marking();
            return m.has_media() && units_to_seconds(m.media(), m.played_position()) > 120;
        }));
        s.key(VK_RETURN); // "Now"
        ASSERT_TRUE(s.wait_stage(Stage::ExactFinish));
        s.key(VK_RETURN);
        ASSERT_TRUE(s.wait_stage(Stage::Save));
        for (uint32_t key : { VK_ESCAPE, VK_RETURN }) {
            SCOPED_TRACE(key == VK_ESCAPE ? "Esc" : "Enter");
            open_save_dialog(s);
            s.key(VK_RETURN);
            ASSERT_TRUE(wait_form(s, u"FormConverting"));
            s.key(key);
            ASSERT_TRUE(wait_form(s, u"FormMain", 30));
            // Cancelled: nothing is left.
            EXPECT_TRUE(files_in(rings(edition)).empty());
        }
    });
}

}

TEST(DialogKeys, EveryDialogAnswersEscAndEnterOnAPocketPc) { every_dialog_answers_its_keys(pocket_pc); }

TEST(DialogKeys, EveryDialogAnswersBackAndEnterOnASmartphone) { every_dialog_answers_its_keys(smartphone); }

TEST(DialogKeys, TheConversionCancelsByEscAndEnterOnAPocketPc)
{
    the_conversion_cancels_by_its_keys(pocket_pc);
}

TEST(DialogKeys, TheConversionCancelsByBackAndEnterOnASmartphone)
{
    the_conversion_cancels_by_its_keys(smartphone);
}
