// What the program remembers and how it starts: the settings file's bytes,
// a restart that restores the folder, the file and the language, a
// language that is gone, the language menu, the About form, and the
// start-up timing lines of the debug log.

#include "tests/app/e2e/E2eSupport.h"
#include "tests/support/Utf16Bytes.h"

#include <gtest/gtest.h>

#include "pelmo/platform/window/Input.h"
#include "pelmo/platform/window/Screen.h"
#include "pelmo/platform/window/Window.h"
#include "pelmo/skin/StringTable.h"
#include "pelmo/system/Log.h"
#include "pelmo/system/Text.h"
#include "pelmo/ui/MenuItem.h"

#include <cstdio>
#include <fstream>
#include <regex>

using namespace tonaro;
using namespace tonaro::testing;
using namespace pelmo::platform;

namespace {

std::filesystem::path settings_file() { return program_folder() / "Settings.ini"; }

// The language menu: the right soft key's "Menu", its first entry
// (the languages), then the language at `index` (code-unit order).
void choose_language(Session& s, int index)
{
    s.soft_right();
    s.key(VK_DOWN);
    s.key(VK_RIGHT);
    for (int i = 0; i <= index; ++i)
        s.key(VK_DOWN);
    s.key(VK_RETURN);
}

// The menu's entry after the languages: 1 Format, 2 the fade length, 3 Help,
// 4 About, 5 Exit.
void choose_menu_entry(Session& s, int entry)
{
    s.soft_right();
    s.key(VK_DOWN);
    for (int i = 0; i < entry; ++i)
        s.key(VK_DOWN);
    s.key(VK_RETURN);
}

// The bottom bar as it shows now.
std::vector<uint32_t> bottom_bar_pixels(Session& s)
{
    s.paint_now();
    return s.ui([] {
        std::vector<uint32_t> pixels;
        const pelmo::Rect bar = bottom_bar_rect();
        const Bitmap& screen = screen_surface();
        for (int y = bar.top; y < bar.bottom; ++y)
            for (int x = bar.left; x < bar.right; ++x)
                pixels.push_back(screen.at(x, y));
        return pixels;
    });
}

}

TEST(Settings, ExitWritesTheLanguageTheFolderAndTheSelectedFile)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "a.wav" }, { Format::Pcm, 1.0, "b song.wav" } }))
        return;
    ASSERT_FALSE(std::filesystem::exists(settings_file()));
    run_program({}, [](Session& s) {
        const std::u16string b = device(music_folder() / "b song.wav");
        for (int i = 0; i < 5 && s.ui([&] { return s.form().file_list().selected_path() != b; }); ++i)
            s.key(VK_DOWN);
        choose_menu_entry(s, 5); // "Exit" (after Language, Format and the fade length)
        EXPECT_TRUE(s.wait_ended());
    });
    EXPECT_EQ(read_file(settings_file()),
        utf16le(u"Language English\nCurrentFolder " + device(music_folder()) + u"\nSelectedPath "
            + device(music_folder() / "b song.wav")
            + u"\nFadeOut 0\nFadeIn 0\nFadeSeconds 1.0\nFormat mp3\n"));
}

TEST(Settings, ALanguageChosenInTheMenuShowsAtOnceIsWrittenAndComesBack)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "a.wav" } }, [](const ProgramFolder& folder) {
            std::filesystem::create_directories(folder.path() / "music" / "deep" / "er");
            std::filesystem::copy_file(folder.path() / "music" / "a.wav",
                folder.path() / "music" / "deep" / "er" / "x.wav");
        }))
        return;
    run_program({}, [](Session& s) {
        const std::vector<uint32_t> english = bottom_bar_pixels(s);
        EXPECT_EQ(text_of(s, u"Menu_Exit"), u"Exit");
        choose_language(s, 0); // Deutsch, English, Русский
        ASSERT_TRUE(s.wait([&] { return s.form().language() == u"Deutsch"; }));
        // The texts change at once, the soft keys' among them.
        EXPECT_EQ(text_of(s, u"Menu_Exit"), u"Beenden");
        EXPECT_NE(bottom_bar_pixels(s), english);
        // The settings are written at once.
        EXPECT_NE(read_file(settings_file()).find(utf16le(u"Language Deutsch\n").substr(2)),
            std::string::npos);
        // A folder deeper down, and a file in it.
        choose_file(s, u"deep");
        ASSERT_TRUE(s.wait([&] { return s.form().file_list().folder() == device(music_folder() / "deep"); }));
        choose_file(s, u"er", music_folder() / "deep");
        ASSERT_TRUE(
            s.wait([&] { return s.form().file_list().folder() == device(music_folder() / "deep" / "er"); }));
        s.key(VK_DOWN);
    });
    // The next start comes back to all of it.
    run_program({}, [](Session& s) {
        EXPECT_EQ(s.ui([&] { return s.form().language(); }), u"Deutsch");
        EXPECT_EQ(text_of(s, u"Menu_Exit"), u"Beenden");
        EXPECT_EQ(s.ui([&] { return s.form().file_list().folder(); }),
            device(music_folder() / "deep" / "er"));
        EXPECT_EQ(s.ui([&] { return s.form().file_list().selected_path(); }),
            device(music_folder() / "deep" / "er" / "x.wav"));
    });
}

TEST(Settings, ALanguageWhoseFileIsGoneStartsInEnglishAndIsKept)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "a.wav" } }, [](const ProgramFolder& folder) {
            folder.write("Settings.ini", utf16le(u"Language Klingon\nCurrentFolder \\no\\such\\folder\n"));
        }))
        return;
    run_program({}, [](Session& s) {
        EXPECT_EQ(s.ui([&] { return s.form().language(); }), u"Klingon");
        EXPECT_EQ(text_of(s, u"Menu_Exit"), u"Exit");
        // A folder that is gone: the music folder instead.
        EXPECT_EQ(s.ui([&] { return s.form().file_list().folder(); }), device(music_folder()));
    });
    EXPECT_EQ(read_file(settings_file()).substr(0, 2 + 2 * 17), utf16le(u"Language Klingon\n"));
}

TEST(Settings, TheAboutFormComesFromTheDialogsSkin)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "a.wav" } }))
        return;
    run_program({}, [](Session& s) {
        choose_menu_entry(s, 4); // "About"
        ASSERT_TRUE(wait_form(s, u"FormAbout"));
        // One version, the build's, in the title and in the body.
        std::string version = version_text(); // "tonaro X.Y\n"
        version = version.substr(7, version.size() - 8);
        EXPECT_EQ(s.ui([] { return get_window_text(pelmo::Form::current()->window()); }),
            u"ZEMA Tonaro v" + pelmo::from_utf8(version));
        EXPECT_EQ(label_text(s, u"frmVersion"), u"Version " + pelmo::from_utf8(version));
        tap_button(s, u"btnClose");
        ASSERT_TRUE(wait_form(s, u"FormMain"));
    });
    // Leaving the About form writes the settings.
    EXPECT_TRUE(std::filesystem::exists(settings_file()));
}

TEST(Settings, StartingWritesFourTimingLinesInOrder)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "a.wav" } }, [](const ProgramFolder& folder) {
            folder.write("registry.ini", "[HKEY_CURRENT_USER\\Software\\ZEMA]\nLog=dword:1\n");
        }))
        return;
    run_program({}, [](Session&) {});
    pelmo::flush_log();
    const std::string bytes = read_file(pelmo::log_file_path());
    ASSERT_GT(bytes.size(), 2u);
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text.push_back(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
    const std::string log = pelmo::to_utf8(text);
    const std::regex line(
        "==== (pelmo::Properties properties|load lang|FormMain|load_settings) [0-9]+\\.[0-9]{6}\n");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    EXPECT_EQ(found,
        (std::vector<std::string> { "pelmo::Properties properties", "load lang", "FormMain",
            "load_settings" }));
}

// "Help" opens the language's help page with the desktop's opener.
TEST(Settings, HelpOpensTheHelpPageOfTheLanguage)
{
    const std::filesystem::path opened = program_folder_for_current_test() / "opened.txt";
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "a.wav" } },
            [&](const ProgramFolder& folder) {
                // An opener that writes down what it was given.
                folder.write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + opened.string() + "\"\n");
                std::filesystem::permissions(folder.path() / "bin" / "xdg-open",
                    std::filesystem::perms::owner_all);
            },
            { "PATH=" + (program_folder_for_current_test() / "bin").string() + ":" + std::getenv("PATH") }))
        return;
    run_program({}, [&](Session& s) {
        choose_menu_entry(s, 3); // "Help"
        ASSERT_TRUE(s.wait(
            [&] { return std::filesystem::exists(opened) && std::filesystem::file_size(opened) > 0; }));
    });
    const std::string page = read_file(opened);
    EXPECT_NE(page.find((program_folder() / "help" / "en.html").string()), std::string::npos) << page;
}

namespace {

// The language's text for the key, as its own file holds it.
std::u16string text_in_file(const std::filesystem::path& file, std::u16string_view key)
{
    return pelmo::StringTable(device(file)).lookup(key, u"<missing>");
}

}

// The German language file turned into UTF-16BE, with its mark: its texts
// show, not their keys.
TEST(Settings, ABigEndianLanguageFileShowsItsTexts)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "a.wav" } }, [](const ProgramFolder& folder) {
            const std::string bytes = read_file(folder.path() / "Deutsch.lng");
            const std::u16string text = pelmo::decode_language_text(
                std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
            std::string big = "\xFE\xFF";
            for (char16_t c : text) {
                big.push_back(char(c >> 8));
                big.push_back(char(c & 0xFF));
            }
            folder.write("Swapped.lng", big);
            folder.write("Settings.ini", utf16le(u"Language Swapped\n"));
        }))
        return;
    run_program({}, [](Session& s) {
        const std::u16string german = text_in_file(program_folder() / "Deutsch.lng", u"Menu_Exit");
        ASSERT_NE(german, u"Exit");
        EXPECT_EQ(text_of(s, u"Menu_Exit"), german);
    });
}

namespace {

// The most memory this process has held, in bytes.
double peak_resident_bytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) * 1024;
    }
    return 0;
}

}

// A language file of 100 MB is no language file: it is not read, the
// program starts in English with its window, and its memory does not grow
// by anything like the file's size.
TEST(Settings, AHugeLanguageFileIsNotReadAndTheProgramStartsInEnglish)
{
    constexpr double huge_bytes = 100e6;
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "a.wav" } }, [](const ProgramFolder& folder) {
            folder.write("Huge.lng", "Menu_Exit Huge\n");
            std::filesystem::resize_file(folder.path() / "Huge.lng", uintmax_t(huge_bytes));
            folder.write("Settings.ini", utf16le(u"Language Huge\n"));
        }))
        return;
    const double before = peak_resident_bytes();
    run_program({}, [&](Session& s) {
        ASSERT_TRUE(s.wait_stage(Stage::File));
        EXPECT_EQ(text_of(s, u"Menu_Exit"), u"Exit");
        const double grown = peak_resident_bytes() - before;
        EXPECT_LT(grown, huge_bytes) << "the peak memory grew by " << grown << " bytes";
    });
}

// The instruction of every marking stage follows a language chosen while
// the program runs: each language in turn, the last back to English, so a
// text left over from the language before shows in each of them.
TEST(Settings, EveryMarkingStageShowsItsInstructionInTheChosenLanguage)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 8.0, "stages.wav" } }))
        return;
    run_program({}, [](Session& s) {
        const auto instruction_is = [&](Stage stage, std::u16string_view key) {
            SCOPED_TRACE(pelmo::to_utf8(key));
            ASSERT_TRUE(s.wait_stage(stage));
            const std::u16string shown = s.ui([&] {
                FormMain& form = s.form();
                switch (stage) {
                case Stage::Start:
                    return form.start_panel().instruction.label_text();
                case Stage::ExactStart:
                    return form.exact_start_panel().instruction.label_text();
                case Stage::Finish:
                    return form.finish_panel().instruction.label_text();
                default:
                    return form.exact_finish_panel().instruction.label_text();
                }
            });
            EXPECT_EQ(shown, text_of(s, key));
        };
        const struct {
            int index; // in the language menu: Deutsch, English, Русский
            std::u16string_view name;
        } languages[] = { { 0, u"Deutsch" }, { 2, u"Русский" }, { 1, u"English" } };
        for (const auto& language : languages) {
            SCOPED_TRACE(pelmo::to_utf8(language.name));
            choose_language(s, language.index);
            ASSERT_TRUE(s.wait([&] { return s.form().language() == language.name; }));
            choose_file(s, u"stages.wav");
            ASSERT_TRUE(wait_playing(s));
            instruction_is(Stage::Start, u"StartRingtone");
            s.tap(*s.ui([&] { return &s.form().start_panel().big; }));
            instruction_is(Stage::ExactStart, u"Set_exact_start");
            s.key(VK_RETURN); // confirm the start
            instruction_is(Stage::Finish, u"FinishRingtone");
            // A second past the start: the selection is long enough.
            ASSERT_TRUE(s.wait([&] {
                Marking& m = s.form().marking();
                return m.has_media()
                    && m.played_position() >= m.start_mark() + seconds_to_units(m.media(), 1.0);
            }));
            s.soft_left(); // "Finish"
            instruction_is(Stage::ExactFinish, u"Set_exact_finish");
            s.key(VK_ESCAPE);
            ASSERT_TRUE(s.wait_stage(Stage::File));
        }
    });
}

namespace {

// The Format submenu (after the languages): the format at `index` (MP3,
// Ogg Vorbis, M4R).
void choose_format(Session& s, int index)
{
    s.soft_right();
    s.key(VK_DOWN);
    s.key(VK_DOWN);
    s.key(VK_RIGHT);
    for (int i = 0; i <= index; ++i)
        s.key(VK_DOWN);
    s.key(VK_RETURN);
}

// The Format submenu's entries as the menu offers them: text and tick.
std::vector<std::pair<std::u16string, bool>> format_entries(Session& s)
{
    return s.ui([&] {
        pelmo::MenuItem menu;
        menu.name = u"Menu";
        s.form().menu_opening(menu);
        std::vector<std::pair<std::u16string, bool>> entries;
        for (const pelmo::MenuItem& item : menu.items)
            if (item.name == u"Format")
                for (const pelmo::MenuItem& format : item.items)
                    entries.emplace_back(format.text, format.checked);
        return entries;
    });
}

std::string codec_of(const std::filesystem::path& path)
{
    std::string out;
    const std::string command
        = "ffprobe -v error -show_entries stream=codec_name -of default=nw=1:nk=1 '" + path.string() + "'";
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[64];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
            out.append(buffer, n);
        ::pclose(pipe);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

}

TEST(Settings, AFormatChosenInTheMenuIsTickedRememberedAndSavedIn)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 3.0, "Tune.wav" } }))
        return;
    run_program({}, [](Session& s) {
        using Entries = std::vector<std::pair<std::u16string, bool>>;
        EXPECT_EQ(format_entries(s),
            (Entries { { u"MP3 (small phones)", true }, { u"Ogg Vorbis (Android, Linux phones)", false },
                { u"M4R (iPhone)", false } }));
        choose_format(s, 1);
        ASSERT_TRUE(s.wait([&] { return s.form().ring_tone_format() == RingToneFormat::OggVorbis; }));
        EXPECT_EQ(format_entries(s),
            (Entries { { u"MP3 (small phones)", false }, { u"Ogg Vorbis (Android, Linux phones)", true },
                { u"M4R (iPhone)", false } }));
        EXPECT_NE(read_file(settings_file()).find(utf16le(u"Format ogg\n").substr(2)), std::string::npos);
        mark_range(s, u"Tune.wav", 0.2, 1.5);
        // The name dialog shows the extension the ring tone gets.
        s.tap(*s.ui([&] { return &s.form().save_panel().save; }));
        ASSERT_TRUE(wait_form(s, u"FormSave"));
        EXPECT_NE(label_text(s, u"frmReport").find(u"(.ogg)"), std::u16string::npos);
        tap_button(s, u"btnOk");
        ASSERT_TRUE(wait_form(s, u"FormMain", 30));
    });
    EXPECT_EQ(files_in(rings_folder()), std::vector<std::string> { "Tune_001.ogg" });
    EXPECT_EQ(codec_of(rings_folder() / "Tune_001.ogg"), "vorbis");
    // The next start keeps the format.
    run_program({}, [](Session& s) {
        EXPECT_EQ(s.ui([&] { return s.form().ring_tone_format(); }), RingToneFormat::OggVorbis);
    });
}
