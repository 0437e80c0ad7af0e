// Messages that name what went wrong: a file named on the command line that
// does not exist, a folder that cannot be read, an empty file, an end
// nudged onto the start, and help with no viewer to show it.

#include "tests/app/e2e/E2eSupport.h"

#include <gtest/gtest.h>

#include "app/forms/MessageText.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;

namespace {

// Root reads every folder whatever its mode; without these two powers
// (its other powers kept) a folder of mode 000 is as unreadable to it as
// to anyone.
bool give_up_reading_every_folder()
{
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    for (int cap : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH })
        data[cap / 32].effective &= ~(1u << (cap % 32));
    return syscall(SYS_capset, &header, data) == 0;
}

}

// `tonaro /nonexistent/file.mp3`: "No such file: PATH" in the language of
// the program, and the browser stays in its own folder.
TEST(TrueCause, AFileOnTheCommandLineThatDoesNotExistIsNamed)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "a.wav" } }))
        return;
    for (const std::u16string language : { u"English", u"Deutsch", u"Русский" }) {
        SCOPED_TRACE(pelmo::to_utf8(language));
        start_in_language(language);
        CommandLine line;
        line.file = device("/nonexistent/file.mp3");
        run_program(line, [&](Session& s) {
            ASSERT_TRUE(wait_form(s, u"FormReport"));
            EXPECT_EQ(label_text(s, u"frmReport"),
                fill_in(text_of(s, u"No_such_file"), u"/nonexistent/file.mp3"));
            EXPECT_NE(text_of(s, u"No_such_file"), u"");
            tap_button(s, u"btnOk");
            ASSERT_TRUE(wait_form(s, u"FormMain"));
            EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::File);
            EXPECT_EQ(s.ui([&] { return s.form().file_list().folder(); }), device(music_folder()));
        });
    }
}

// A folder that cannot be read says so and the list stays where it was;
// an empty file says so and the browser stays.
TEST(TrueCause, AnUnreadableFolderAndAnEmptyFileSaySo)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "a.wav" } }, [](const ProgramFolder& folder) {
            std::filesystem::create_directories(folder.path() / "music" / "Locked");
            std::filesystem::permissions(folder.path() / "music" / "Locked", std::filesystem::perms::none);
            folder.write("music/empty.mp3", "");
        }))
        return;
    ASSERT_TRUE(give_up_reading_every_folder());
    run_program({}, [](Session& s) {
        choose_file(s, u"Locked");
        ASSERT_TRUE(wait_form(s, u"FormReport"));
        EXPECT_EQ(label_text(s, u"frmReport"), text_of(s, u"Folder_unreadable"));
        tap_button(s, u"btnOk");
        ASSERT_TRUE(wait_form(s, u"FormMain"));
        EXPECT_EQ(s.ui([&] { return s.form().file_list().folder(); }), device(music_folder()));

        choose_file(s, u"empty.mp3");
        ASSERT_TRUE(wait_form(s, u"FormReport"));
        EXPECT_EQ(label_text(s, u"frmReport"), fill_in(text_of(s, u"Empty_file"), u"empty.mp3"));
        tap_button(s, u"btnOk");
        ASSERT_TRUE(wait_form(s, u"FormMain"));
        EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::File);
        EXPECT_FALSE(s.ui([&] { return s.form().marking().has_media(); }));
    });
}

// The end nudged onto the start and confirmed: "at least 0.2 s", and the
// end stage stays so that it can be moved away.
TEST(TrueCause, AnEndOnTheStartSaysHowLongARingToneMustBe)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 8.0, "song.wav" } }))
        return;
    for (const std::u16string language : { u"English", u"Deutsch" }) {
        SCOPED_TRACE(pelmo::to_utf8(language));
        start_in_language(language);
        run_program({}, [&](Session& s) {
            choose_file(s, u"song.wav");
            ASSERT_TRUE(wait_playing(s));
            ASSERT_TRUE(s.wait([&] {
                Marking& m = s.form().marking();
                return m.has_media() && units_to_seconds(m.media(), m.played_position()) > 0.5;
            }));
            s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
            ASSERT_TRUE(s.wait_stage(Stage::ExactStart));
            s.key(VK_RETURN);
            ASSERT_TRUE(s.wait_stage(Stage::Finish));
            s.soft_left(); // "Finish", close after the start
            ASSERT_TRUE(s.wait_stage(Stage::ExactFinish));
            for (int i = 0; i < 30; ++i)
                s.key(VK_LEFT);
            s.settle();
            ASSERT_LE(s.ui([&] { return s.form().marking().finish_mark(); }),
                s.ui([&] { return s.form().marking().start_mark(); }));
            s.key(VK_RETURN);
            ASSERT_TRUE(wait_form(s, u"FormReport"));
            const std::u16string expected
                = fill_in(text_of(s, u"Too_short"), language == u"English" ? u"0.2" : u"0,2");
            EXPECT_EQ(label_text(s, u"frmReport"), expected);
            tap_button(s, u"btnOk");
            ASSERT_TRUE(wait_form(s, u"FormMain"));
            EXPECT_EQ(s.ui([&] { return s.form().stage(); }), Stage::ExactFinish);
            // Moved away, it is long enough.
            for (int i = 0; i < 40; ++i)
                s.key(VK_RIGHT);
            s.key(VK_RETURN);
            EXPECT_TRUE(s.wait_stage(Stage::Save));
        });
    }
}

// Help with no viewer: the opener fails, and a message names the help
// file so that it can be opened by hand.
TEST(TrueCause, HelpWithoutAViewerNamesTheHelpFile)
{
    const std::filesystem::path bin = program_folder_for_current_test() / "bin";
    const char* path = std::getenv("PATH");
    if (!run_in_e2e_folder({},
            [](const ProgramFolder& folder) {
                // What xdg-open does when no program takes the file.
                folder.write("bin/xdg-open", "#!/bin/sh\nexit 3\n");
                std::filesystem::permissions(folder.path() / "bin" / "xdg-open",
                    std::filesystem::perms::owner_all);
            },
            { "PATH=" + bin.string() + ":" + (path ? path : "/usr/bin:/bin") }))
        return;
    run_program({}, [](Session& s) {
        // The menu: the languages, the formats, the fade length, then Help.
        s.soft_right();
        for (int i = 0; i < 4; ++i)
            s.key(VK_DOWN);
        s.key(VK_RETURN);
        ASSERT_TRUE(wait_form(s, u"FormReport"));
        EXPECT_EQ(label_text(s, u"frmReport"),
            fill_in(text_of(s, u"Help_missing"), u"~/" + text_of(s, u"Help_link")));
        tap_button(s, u"btnOk");
        EXPECT_TRUE(wait_form(s, u"FormMain"));
    });
}
