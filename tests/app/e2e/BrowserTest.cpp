// The file browser in the program: what it lists and in which order, the
// way up, taps, a file that vanished, and the folder title.

#include "tests/app/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/Paths.h"

using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;

namespace {

std::vector<std::u16string> shown_names(Session& s)
{
    return s.ui([&] {
        std::vector<std::u16string> names;
        for (const FileEntry& entry : s.form().file_list().entries())
            names.push_back(entry.display_name);
        return names;
    });
}

void mixed_folder(const ProgramFolder& folder)
{
    std::filesystem::create_directories(folder.path() / "music" / "Zeta");
    std::filesystem::create_directories(folder.path() / "music" / "Zeta" / "inner");
    folder.write("music/notes.txt", "not audio");
}

}

TEST(Browser, ListsTheWayUpThenFoldersThenAudioFiles)
{
    if (!run_in_e2e_folder({ { Format::Mp3, 1.0, "song.MP3" }, { Format::Pcm, 1.0, "b.wav" },
                               { Format::Vorbis, 1.0, "A.ogg" }, { Format::Musepack, 1.0, "c.mpc" } },
            mixed_folder))
        return;
    run_program({}, [](Session& s) {
        EXPECT_EQ(shown_names(s),
            (std::vector<std::u16string> { u"...", u"Zeta", u"A.ogg", u"b.wav", u"c.mpc", u"song.MP3" }));
        // The title is the folder, the home folder shown as "~".
        EXPECT_EQ(s.ui([&] { return s.form().file_panel().folder_title.label_text(); }), u"~/music");
    });
}

TEST(Browser, GoingUpSelectsTheFolderOneCameFromAndTheRootIsTheDevice)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "b.wav" } }, mixed_folder))
        return;
    run_program({}, [](Session& s) {
        // Into Zeta with Enter, and up again with Esc.
        choose_file(s, u"Zeta");
        ASSERT_TRUE(s.wait([&] { return s.form().file_list().folder() == device(music_folder() / "Zeta"); }));
        EXPECT_EQ(shown_names(s), (std::vector<std::u16string> { u"...", u"inner" }));
        s.key(VK_ESCAPE);
        ASSERT_TRUE(s.wait([&] { return s.form().file_list().folder() == device(music_folder()); }));
        EXPECT_EQ(s.ui([&] { return s.form().file_list().selected_path(); }),
            device(music_folder() / "Zeta"));
        // Up and up to the root: "My_device", and Esc goes nowhere.
        for (int i = 0; i < 64 && !s.ui([&] { return s.form().file_list().is_at_root(); }); ++i)
            s.key(VK_ESCAPE);
        ASSERT_TRUE(s.ui([&] { return s.form().file_list().is_at_root(); }));
        EXPECT_EQ(s.ui([&] { return s.form().file_panel().folder_title.label_text(); }),
            text_of(s, u"My_device"));
        EXPECT_NE(shown_names(s).front(), u"...");
        s.key(VK_ESCAPE);
        EXPECT_TRUE(s.ui([&] { return s.form().file_list().is_at_root(); }));
    });
}

TEST(Browser, ATapOnAFolderOpensItAndOnAFileStartsMarking)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 4.0, "b.wav" } }, mixed_folder))
        return;
    run_program({}, [](Session& s) {
        const auto row_rect = [&](int row) {
            return s.ui([&] {
                FileList& list = s.form().file_list();
                const pelmo::Rect cell = list.cell_rect(row, 2);
                const pelmo::Point origin = client_to_screen(list.form()->window(), { cell.left, cell.top });
                return pelmo::Rect::from_size(origin, { cell.width(), cell.height() });
            });
        };
        // Rows: up, Zeta, b.wav.
        pelmo::Rect zeta = row_rect(1);
        s.tap({ zeta.left + 10, zeta.top + zeta.height() / 2 });
        ASSERT_TRUE(s.wait([&] { return s.form().file_list().folder() == device(music_folder() / "Zeta"); }));
        pelmo::Rect up = row_rect(0);
        s.tap({ up.left + 10, up.top + up.height() / 2 });
        ASSERT_TRUE(s.wait([&] { return s.form().file_list().folder() == device(music_folder()); }));
        pelmo::Rect file = row_rect(2);
        s.tap({ file.left + 10, file.top + file.height() / 2 });
        ASSERT_TRUE(s.wait_stage(Stage::Start));
    });
}

TEST(Browser, AFileThatVanishedRefreshesTheListInsteadOfOpening)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "a.wav" }, { Format::Pcm, 1.0, "b.wav" } }))
        return;
    run_program({}, [](Session& s) {
        const std::u16string b = device(music_folder() / "b.wav");
        for (int i = 0; i < 5 && s.ui([&] { return s.form().file_list().selected_path() != b; }); ++i)
            s.key(VK_DOWN);
        ASSERT_EQ(s.ui([&] { return s.form().file_list().selected_path(); }), b);
        std::filesystem::remove(music_folder() / "b.wav");
        s.soft_left(); // "Select"
        ASSERT_TRUE(s.wait([&] { return s.form().file_list().entries().size() == 2; }));
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::File);
        // The neighbour before it is selected.
        EXPECT_EQ(s.ui([&] { return s.form().file_list().selected_path(); }),
            device(music_folder() / "a.wav"));
    });
}

// A name that is not valid UTF-8 is listed as itself and opens itself: a
// WAV named "bad\xff.mp3" beside an MP3 named "bad\uFFFD.mp3" (what a lossy
// decoding makes of the first).
TEST(Browser, ANameThatIsNotUtf8IsListedLegiblyAndOpensItself)
{
    if (!run_in_e2e_folder(
            { { Format::Pcm, 3.0, "bad\xff.mp3" }, { Format::Mp3, 3.0, "bad\xef\xbf\xbd.mp3" } }))
        return;
    run_program({}, [](Session& s) {
        EXPECT_EQ(shown_names(s),
            (std::vector<std::u16string> { u"...", u"bad\u00ff.mp3", u"bad\uFFFD.mp3" }));
        const std::u16string byte_name = device(music_folder() / "bad\xff.mp3");
        ASSERT_EQ(pelmo::file_name(byte_name), u"bad\uF0FF.mp3");
        choose_file(s, u"bad\uF0FF.mp3");
        ASSERT_TRUE(s.wait_stage(Stage::Start));
        EXPECT_EQ(s.ui([&] { return s.form().file_list().selected_path(); }), byte_name);
        // The WAV opened, not the MP3: its size is its PCM data, in bytes.
        ASSERT_TRUE(s.wait([&] { return s.form().marking().has_media(); }));
        const double size = s.ui([&] { return double(s.form().marking().media().size()); });
        const double data = double(std::filesystem::file_size(music_folder() / "bad\xff.mp3")) - 44;
        EXPECT_NEAR(size, data, 64);
    });
}

// Down on the last row and Up on the first keep the selection there: one
// key back then lands on the neighbour, as it would not had the selection
// slipped past an end.
TEST(Browser, DownOnTheLastRowAndUpOnTheFirstKeepTheSelection)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "b.wav" }, { Format::Vorbis, 1.0, "A.ogg" } }))
        return;
    run_program({}, [](Session& s) {
        const auto selected = [&] { return s.ui([&] { return s.form().file_list().selected_index(); }); };
        const int last = s.ui([&] { return int(s.form().file_list().entries().size()) - 1; });
        ASSERT_EQ(last, 2); // the way up, A.ogg, b.wav
        for (int i = 0; i < last + 2; ++i)
            s.key(VK_DOWN);
        EXPECT_EQ(selected(), last);
        EXPECT_EQ(s.ui([&] { return s.form().file_list().selected_path(); }),
            device(music_folder() / "b.wav"));
        s.key(VK_UP);
        EXPECT_EQ(selected(), last - 1);
        for (int i = 0; i < last + 2; ++i)
            s.key(VK_UP);
        EXPECT_EQ(selected(), 0);
        s.key(VK_DOWN);
        EXPECT_EQ(selected(), 1);
    });
}
