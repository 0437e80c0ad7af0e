// The browser for a desktop hand: Backspace goes up, typed letters jump,
// the mouse wheel scrolls the list, the selected row shows its whole name,
// and the marking stages name the file they play.

#include "tests/app/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/system/Text.h"

using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;

namespace {

// Read on the user-interface thread; an empty string means no row is selected.
std::u16string selected_name(Session& s)
{
    return s.ui([&] {
        const FileEntry* entry = s.form().file_list().selected_entry();
        return entry ? entry->display_name : std::u16string();
    });
}

// Column 2 holds the name. Its client rectangle is moved to screen coordinates so that text_pixels
// can read it with s.pixel.
pelmo::Rect name_cell(Session& s, int row)
{
    return s.ui([&] {
        FileList& list = s.form().file_list();
        const pelmo::Rect cell = list.cell_rect(row, 2);
        const pelmo::Point origin = client_to_screen(list.form()->window(), { cell.left, cell.top });
        return pelmo::Rect::from_size(origin, { cell.width(), cell.height() });
    });
}

// Pixels of text (bright on the dark rows) in a band of the rectangle.
int text_pixels(Session& s, const pelmo::Rect& r, int top, int bottom)
{
    // top and bottom are offsets from r.top; the band covers rows top up to, but not including,
    // bottom.
    int count = 0;
    for (int y = r.top + top; y < r.top + bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const uint32_t p = s.pixel(x, y);
            // A pixel counts as text when the brightest of its three low bytes exceeds 150.
            if (std::max({ (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF }) > 150)
                ++count;
        }
    return count;
}

// The vertical bar's value is the index of the first visible row.
int top_row(Session& s)
{
    return s.ui([&] { return s.form().file_list().vertical_bar().value(); });
}

// Used by both the desktop and the smartphone test, so both screens must scroll by the same row
// counts.
void the_wheel_scrolls_the_list(Session& s)
{
    const pelmo::Rect list = s.ui([&] {
        FileList& l = s.form().file_list();
        const pelmo::Point origin = client_to_screen(l.form()->window(), l.position());
        return pelmo::Rect::from_size(origin, l.size());
    });
    const pelmo::Point middle { list.left + list.width() / 2, list.top + list.height() / 2 };
    ASSERT_EQ(top_row(s), 0);
    const int selected = s.ui([&] { return s.form().file_list().selected_index(); });
    // Each notch moves three rows: one notch down gives 0 → 3, two more give 9, and one notch up
    // gives 6.
    s.wheel(middle, -1); // towards the user: down the list
    EXPECT_EQ(top_row(s), 3);
    s.wheel(middle, -2);
    EXPECT_EQ(top_row(s), 9);
    s.wheel(middle, 1);
    EXPECT_EQ(top_row(s), 6);
    // The wheel scrolls; it does not move the selection.
    EXPECT_EQ(s.ui([&] { return s.form().file_list().selected_index(); }), selected);
    // Ten notches up would pass row 0, so the list stops at the top.
    s.wheel(middle, 10);
    EXPECT_EQ(top_row(s), 0);
    // Over the folder title nothing scrolls.
    const pelmo::Rect title = s.screen_rect(*s.ui([&] { return &s.form().file_panel().folder_title; }));
    s.wheel({ title.left + 4, title.top + title.height() / 2 }, -1);
    EXPECT_EQ(top_row(s), 0);
}

// Thirty files, tune100 to tune129, make the list long enough to scroll to row 9. Three-digit
// numbers keep name order the same as number order.
std::vector<MusicFile> many_files()
{
    std::vector<MusicFile> files;
    for (int i = 0; i < 30; ++i)
        files.push_back({ Format::Pcm, 0.2, "tune" + std::to_string(100 + i) + ".wav" });
    return files;
}

}

TEST(BrowserKeys, BackspaceGoesUpAndTypedLettersJump)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 0.5, "alpha.wav" }, { Format::Pcm, 0.5, "beta.wav" },
                               { Format::Pcm, 0.5, "Bravo.wav" }, { Format::Pcm, 0.5, "charlie.wav" } },
            [](const ProgramFolder& folder) {
                std::filesystem::create_directories(folder.path() / "music" / "Box");
            }))
        return;
    run_program({}, [](Session& s) {
        // Folders come first, so Box is the first row beginning with "b". Each further "b" moves
        // on to beta.wav and then Bravo.wav, ignoring letter case.
        s.type(u"b");
        EXPECT_EQ(selected_name(s), u"Box");
        s.type(u"b");
        EXPECT_EQ(selected_name(s), u"beta.wav");
        s.type(u"b");
        EXPECT_EQ(selected_name(s), u"Bravo.wav");
        s.type(u"ch");
        EXPECT_EQ(selected_name(s), u"charlie.wav");
        // Into Box and up again with Backspace: Box selected.
        choose_file(s, u"Box");
        ASSERT_TRUE(s.wait([&] { return s.form().file_list().folder() == device(music_folder() / "Box"); }));
        // Backspace goes to the parent folder, selects the folder it came from, and stays in the
        // File stage.
        s.key(VK_BACK);
        ASSERT_TRUE(s.wait([&] { return s.form().file_list().folder() == device(music_folder()); }));
        EXPECT_EQ(selected_name(s), u"Box");
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::File);
    });
}

TEST(BrowserKeys, TheMouseWheelScrollsTheList)
{
    if (!run_in_e2e_folder(many_files()))
        return;
    run_program({}, the_wheel_scrolls_the_list);
}

TEST(BrowserKeys, TheMouseWheelScrollsTheListOnASmartphone)
{
    // The smartphone edition on a 240x320 screen must scroll by the same rows as the desktop.
    if (!run_in_e2e_folder(many_files(), {}, { "TONARO_EDITION=smartphone", "TONARO_SCREEN=240x320" }))
        return;
    run_program({}, the_wheel_scrolls_the_list);
}

// A name too long for its row: selected, it shows over two lines; not
// selected, on one line (ending in "…").
TEST(BrowserKeys, TheSelectedRowShowsItsWholeName)
{
    const std::string long_name = "A very long name of a song that no row can hold at once.wav";
    if (!run_in_e2e_folder({ { Format::Pcm, 0.5, long_name }, { Format::Pcm, 0.5, "z.wav" } }))
        return;
    run_program({}, [&](Session& s) {
        // "a" selects the long name, the only row beginning with that letter.
        s.type(u"a");
        ASSERT_EQ(selected_name(s), pelmo::from_utf8(long_name));
        const int row = s.ui([&] { return s.form().file_list().selected_index(); });
        // Painted now so that the screen pixels show the selected state before they are counted.
        s.paint_now();
        const pelmo::Rect cell = name_cell(s, row);
        // Text in both the top and the bottom quarter of the cell means the name wraps over two
        // lines. More than 20 bright pixels counts as text.
        const int quarter = cell.height() / 4;
        const int top_selected = text_pixels(s, cell, 0, quarter);
        const int bottom_selected = text_pixels(s, cell, cell.height() - quarter, cell.height());
        EXPECT_GT(top_selected, 20);
        EXPECT_GT(bottom_selected, 20);
        // Once the row is no longer selected, the name sits on one line in the middle band and the
        // outer quarters stay dark.
        s.key(VK_DOWN);
        s.paint_now();
        EXPECT_EQ(text_pixels(s, cell, 0, quarter), 0);
        EXPECT_EQ(text_pixels(s, cell, cell.height() - quarter, cell.height()), 0);
        EXPECT_GT(text_pixels(s, cell, quarter, cell.height() - quarter), 20);
    });
}

// The file's name stands in the title in every stage that plays it; the
// browser's title is the program's name.
TEST(BrowserKeys, EveryMarkingStageNamesTheFile)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 6.0, "song.wav" } }))
        return;
    run_program({}, [](Session& s) {
        const auto title = [&] { return s.ui([&] { return get_window_text(s.form().window()); }); };
        // In the browser the title is the program's name, taken from the skin text.
        EXPECT_EQ(title(), text_of(s, u"skin_ProgramName"));
        choose_file(s, u"song.wav");
        ASSERT_TRUE(s.wait_stage(Stage::Start));
        EXPECT_EQ(title(), u"song.wav");
        ASSERT_TRUE(wait_playing(s));
        s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
        ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
        EXPECT_EQ(title(), u"song.wav");
        s.key(VK_RETURN);
        ASSERT_TRUE(s.wait_stage(Stage::Finish));
        EXPECT_EQ(title(), u"song.wav");
        // Waits until playback has moved past zero before Finish is pressed.
        ASSERT_TRUE(s.wait(
            [&] { return s.form().marking().has_media() && s.form().marking().played_position() > 0; }));
        s.soft_left();
        ASSERT_TRUE(s.wait_stage(Stage::ExactFinish));
        EXPECT_EQ(title(), u"song.wav");
        // Escape from ExactFinish leads back to the browser, whose title returns to the program's
        // name.
        s.key(VK_ESCAPE);
        ASSERT_TRUE(s.wait_stage(Stage::File));
        EXPECT_EQ(title(), text_of(s, u"skin_ProgramName"));
    });
}
