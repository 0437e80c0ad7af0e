// The smartphone edition: the same workflow through the two soft keys and
// the keypad, on a 240 x 320 screen.

#include "tests/app/e2e/E2eSupport.h"
#include "tests/app/support/RingToneCheck.h"

#include <gtest/gtest.h>

#include "pelmo/platform/window/Input.h"

using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;

TEST(Smartphone, TheWholeWorkflowRunsOnTheSoftKeys)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 6.0, "song.wav" } }, {},
            { "TONARO_EDITION=smartphone", "TONARO_SCREEN=240x320" }))
        return;
    MarkedRange range;
    run_program({}, [&](Session& s) {
        choose_file(s, u"song.wav"); // Down, then the left soft key "Select"
        ASSERT_TRUE(s.wait_stage(Stage::Start));
        ASSERT_TRUE(wait_playing(s));
        ASSERT_TRUE(s.wait([&] { return s.form().marking().played_position() > 0; }));
        s.soft_left(); // "Start"
        ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
        const int32_t start = s.ui([&] { return s.form().marking().start_mark(); });
        s.key(VK_RIGHT);
        s.key(VK_RIGHT);
        EXPECT_EQ(s.ui([&] { return s.form().marking().start_mark(); }) - start, 2 * 17640);
        s.soft_left(); // "Confirm"
        ASSERT_TRUE(s.wait_stage(Stage::Finish));
        ASSERT_TRUE(s.wait([&] {
            Marking& m = s.form().marking();
            return m.has_media() && units_to_seconds(m.media(), m.played_position() - m.start_mark()) > 1.2;
        }));
        s.soft_left(); // "Finish"
        ASSERT_TRUE(s.wait_stage(Stage::ExactFinish));
        s.ui([&] {
            Marking& m = s.form().marking();
            range.start = units_to_seconds(m.media(), m.start_mark());
            range.finish = units_to_seconds(m.media(), m.finish_mark());
        });
        s.soft_left(); // "Confirm"
        ASSERT_TRUE(s.wait_stage(Stage::Save));
        // "Save" is on the screen, below "Listen" (where the focus starts)
        // and the row of the two fade boxes.
        s.key(VK_DOWN);
        s.key(VK_DOWN);
        EXPECT_TRUE(
            s.ui([&] { return s.form().save_panel().container().focused() == &s.form().save_panel().save; }));
        s.key(VK_RETURN);
        ASSERT_TRUE(wait_form(s, u"FormSave"));
        s.soft_left(); // the dialog's action key: its OK button
        ASSERT_TRUE(wait_form(s, u"FormMain", 30));
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::Save);
    });
    // On a smartphone ring tones go to "%my_documents%".
    expect_ring_tone((program_folder() / "docs" / "song_001.mp3").string(), range.seconds());
}

TEST(Smartphone, TheAboutFormClosesFromItsMenuKey)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "a.wav" } }, {},
            { "TONARO_EDITION=smartphone", "TONARO_SCREEN=176x220" }))
        return;
    run_program({}, [](Session& s) {
        // The menu: languages, formats, the fade length, Help, About, Exit.
        s.soft_right();
        for (int i = 0; i < 5; ++i)
            s.key(VK_DOWN);
        s.key(VK_RETURN);
        ASSERT_TRUE(wait_form(s, u"FormAbout"));
        // Its close button has no place on the screen: the menu key offers it.
        s.soft_right();
        s.key(VK_DOWN);
        s.key(VK_RETURN);
        EXPECT_TRUE(wait_form(s, u"FormMain"));
    });
}
