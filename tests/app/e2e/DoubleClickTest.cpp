// A double click where a single tap was meant: its first click opens a
// folder or a new stage, and its second click lands on what has just
// replaced the thing clicked. That second click does nothing.

#include "tests/app/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Window.h"

using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;

namespace {

// Folders first: the music folder lists up, "Inner", top.wav; "Inner"
// lists up, first.wav, second.wav, so "Inner"'s row is first.wav's there.
void nested_folder(const ProgramFolder& folder)
{
    std::filesystem::create_directories(folder.path() / "music" / "Inner");
    std::filesystem::rename(folder.path() / "music" / "first.wav",
        folder.path() / "music" / "Inner" / "first.wav");
    std::filesystem::rename(folder.path() / "music" / "second.wav",
        folder.path() / "music" / "Inner" / "second.wav");
}

pelmo::Point row_point(Session& s, int row)
{
    return s.ui([&] {
        FileList& list = s.form().file_list();
        const pelmo::Rect cell = list.cell_rect(row, 2);
        const pelmo::Point origin = client_to_screen(list.form()->window(), { cell.left, cell.top });
        return pelmo::Point { origin.x + 10, origin.y + cell.height() / 2 };
    });
}

pelmo::Point middle(Session& s, const pelmo::Control& control)
{
    const pelmo::Rect r = s.screen_rect(control);
    return { r.left + r.width() / 2, r.top + r.height() / 2 };
}

}

TEST(DoubleClick, TheSecondClickDoesNotStartAFileInTheFolderTheFirstOpened)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 4.0, "first.wav" }, { Format::Pcm, 4.0, "second.wav" },
                               { Format::Pcm, 4.0, "top.wav" } },
            nested_folder))
        return;
    run_program({}, [](Session& s) {
        const std::u16string inner = device(music_folder() / "Inner");
        ASSERT_EQ(s.ui([&] { return s.form().file_list().entries().at(1).path; }), inner);
        s.double_tap(row_point(s, 1));
        // Both clicks handled: the folder is open and nothing plays.
        EXPECT_EQ(s.ui([&] { return s.form().file_list().folder(); }), inner);
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::File);
        EXPECT_FALSE(s.ui([&] { return s.form().marking().has_media(); }));
        // A double click on the way up: its second click lands on the way up
        // of the parent, which does not go up again.
        s.double_tap(row_point(s, 0));
        EXPECT_EQ(s.ui([&] { return s.form().file_list().folder(); }), device(music_folder()));
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::File);
        // A tap afterwards is a tap again; a double click inside one listing
        // is two taps on the same row.
        s.tap(row_point(s, 1));
        ASSERT_TRUE(s.wait([&] { return s.form().file_list().folder() == inner; }));
        s.tap(row_point(s, 2));
        ASSERT_TRUE(s.wait_stage(Stage::Start));
        EXPECT_EQ(s.ui([&] { return s.form().file_list().selected_path(); }), inner + u"\\second.wav");
    });
}

TEST(DoubleClick, TheSecondClickOnNowDoesNotConfirmTheMarkInItsPlace)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 8.0, "song.wav" } }))
        return;
    run_program({}, [](Session& s) {
        choose_file(s, u"song.wav");
        ASSERT_TRUE(s.wait_stage(Stage::Start));
        ASSERT_TRUE(wait_playing(s));
        const pelmo::Point now = middle(s, *s.ui([&] { return &s.form().start_panel().big; }));
        // The confirm button takes Now's place.
        const pelmo::Rect confirm
            = s.screen_rect(*s.ui([&] { return &s.form().exact_start_panel().confirm; }));
        ASSERT_TRUE(confirm.contains(now));
        s.double_tap(now);
        // The start is set and waits to be fine-tuned.
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::ExactStart);
        // A tap on the confirm button confirms it.
        s.tap(now);
        ASSERT_TRUE(s.wait_stage(Stage::Finish));
        // The same on the finish stage's Now.
        ASSERT_TRUE(s.wait([&] {
            Marking& m = s.form().marking();
            return m.has_media() && m.played_position() > m.start_mark() + 44100;
        }));
        s.double_tap(now);
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::ExactFinish);
        s.tap(now);
        ASSERT_TRUE(s.wait_stage(Stage::Save));
    });
}
