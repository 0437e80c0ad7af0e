// How the program ends and what it survives: the window closed while a
// dialog runs, an exit requested while a message box waits, a skin that
// does not load, the screen turned round.

#include "tests/app/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/program/ProgramEntry.h"
#include "pelmo/platform/window/DisplaySettings.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/MessageBox.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"

using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;

// The desktop's close box (or the system) closes the window that is active,
// here the save dialog: the program ends as "Exit" does, and nothing is
// saved as a ring tone.
TEST(Ending, ClosingTheWindowDuringADialogEndsTheProgramLikeExit)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 4.0, "Tune.wav" } }))
        return;
    const int code = run_program({}, [](Session& s) {
        mark_range(s, u"Tune.wav", 0.2, 1.0);
        s.tap(*s.ui([&] { return &s.form().save_panel().save; }));
        ASSERT_TRUE(wait_form(s, u"FormSave"));
        // What the screen does for a close request: WM_CLOSE to the active window.
        s.ui([] { post_message(get_active_window(), WM_CLOSE, 0, 0); });
        EXPECT_TRUE(s.wait_ended());
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::filesystem::exists(program_folder() / "Settings.ini"));
    EXPECT_TRUE(files_in(rings_folder()).empty());
}

TEST(Ending, ClosingTheMainWindowIsExit)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "a.wav" } }))
        return;
    const int code = run_program({}, [](Session& s) {
        s.ui([] { post_message(get_active_window(), WM_CLOSE, 0, 0); });
        EXPECT_TRUE(s.wait_ended());
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::filesystem::exists(program_folder() / "Settings.ini"));
}

// A request to end from outside (a signal, the session ending) while a
// platform message box waits for its answer: the box is closed and the
// program ends as "Exit" does, without anyone answering it.
TEST(Ending, AnExitRequestWhileAMessageBoxWaitsEndsTheProgram)
{
    // Without the dialogs skin, About says so in a platform message box.
    if (!run_in_e2e_folder({}, [](const ProgramFolder& folder) {
            std::filesystem::remove(folder.path() / "skins");
            std::filesystem::create_directories(folder.path() / "skins");
            std::filesystem::create_directory_symlink(dist_folder() / "skins" / "default",
                folder.path() / "skins" / "default");
        }))
        return;
    const int code = run_program({}, [](Session& s) {
        // The menu: the languages, the formats, the fade length, Help, About.
        s.soft_right();
        for (int i = 0; i < 5; ++i)
            s.key(VK_DOWN);
        s.key(VK_RETURN);
        ASSERT_TRUE(s.wait([] { return find_window(dialog_class_name) != nullptr; }));
        // What the signal handler does: a request posted from another thread.
        FormMain::request_exit(s.ui([&] { return s.form().window(); }));
        EXPECT_TRUE(s.wait_ended());
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(std::filesystem::exists(program_folder() / "Settings.ini"));
}

// A skin that does not load: one message box, exit code 0, and no
// settings written.
TEST(Ending, ABrokenSkinIsReportedOnceAndTheProgramEnds)
{
    if (!run_in_program_folder([](const ProgramFolder& folder) {
            folder.add_languages();
            folder.write("skins/default/default.skin", "PK\x03\x04 this is no skin at all");
        }))
        return;
    ASSERT_TRUE(open_screen());
    // The box waits for an answer: Enter, until the program has ended.
    std::atomic<bool> ended { false };
    std::thread answer([&] {
        while (!ended.load()) {
            inject_key(VK_RETURN, true);
            inject_key(VK_RETURN, false);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    const int code = run_tonaro({});
    ended = true;
    answer.join();
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(std::filesystem::exists(program_folder() / "Settings.ini"));
}

// Turning the emulated screen round reloads the skin for the new shape; the
// stage and the browser stay as they were.
TEST(Ending, TurningTheScreenReloadsTheLayoutAndKeepsTheState)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "a.wav" } }))
        return;
    run_program({}, [](Session& s) {
        const std::u16string selected = s.ui([&] { return s.form().file_list().selected_path(); });
        ASSERT_TRUE(s.ui([] { return rotate_screen(); }));
        // The form fills the landscape work area.
        ASSERT_TRUE(s.wait([&] {
            const pelmo::Rect now = get_window_rect(s.form().window());
            return now.width() == screen_work_area().width() && now.width() > now.height();
        }));
        EXPECT_GT(s.ui([&] { return s.form().file_list().size().width; }),
            s.ui([&] { return s.form().file_list().size().height; }));
        EXPECT_EQ(s.ui([&] { return s.form().file_list().selected_path(); }), selected);
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::File);
        s.ui([] { rotate_screen(); });
    });
}
