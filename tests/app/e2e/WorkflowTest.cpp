// The whole ring-tone workflow through the real program: browse, select,
// listen, mark the start, nudge it, confirm, mark the finish, nudge,
// confirm, and the save stage.

#include "tests/app/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include "pelmo/platform/window/Input.h"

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
        s.key(VK_RIGHT);
        s.key(VK_RIGHT);
        s.key(VK_RETURN);
        ASSERT_TRUE(s.wait_stage(Stage::Save));
        EXPECT_FALSE(s.ui([&] { return s.form().marking().has_media(); }));
    });
    EXPECT_EQ(code, 0);
}
