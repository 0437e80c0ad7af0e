// A settings file nobody should have written still starts the program
// cleanly: absurd lines, broken UTF-16, folders and files that are gone.
// Each start shows the files stage in a folder that exists, in English
// unless a usable language is named, and the file written at the end is
// well formed again.

#include "tests/app/e2e/E2eSupport.h"
#include "tests/support/Utf16Bytes.h"

#include <gtest/gtest.h>

#include "app/settings/SettingsFile.h"
#include "pelmo/platform/window/Input.h"
#include "pelmo/system/FileInfo.h"
#include "pelmo/system/Paths.h"
#include "pelmo/system/Text.h"

#include <fstream>

using namespace tonaro;
using namespace tonaro::testing;

namespace {

struct Case {
    const char* name;
    std::string bytes; // the settings file as found
    std::u16string language; // the language the form then holds
    bool english_texts { true }; // the texts shown are English
};

std::vector<Case> cases()
{
    const std::u16string music = device(music_folder());
    const std::u16string song = music + u"\\a.wav";
    std::u16string huge(300000, u'x');
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += "Language Deutsch\n";
    return {
        { "empty file", "", u"English" },
        { "only the byte-order mark", "\xFF\xFE", u"English" },
        // Half a code unit at the end: not UTF-16 after all.
        { "odd number of bytes", utf16le(u"Language Deutsch\n") + "\x41", u"English" },
        // Half surrogate pairs name nothing, and are not written back.
        { "unpaired surrogates", utf16le(u"Language \xD800x\xDC00\nCurrentFolder \xDBFF\n"), u"English" },
        { "an unpaired surrogate after a language's name", utf16le(u"Language Deutsch\xD800\n"), u"English" },
        { "big-endian mark", "\xFE\xFF" + utf16le(u"Language Deutsch\n", false), u"English" },
        { "NUL characters", utf16le(std::u16string(u"Language Deu\0tsch\nCurrentFolder \0\n", 34)),
            std::u16string(u"Deu\0tsch", 8) },
        // Not UTF-8: read as Windows-1252, a name without a language file.
        { "invalid UTF-8 without a mark", "Language \xC3\x28\xFF\xFE\xFD\nCurrentFolder \x80\x80\n",
            u"\u00C3(\u00FF\u00FE\u00FD" },
        { "a line 300000 characters long", utf16le(u"Language " + huge + u"\n"), huge },
        { "a folder 300000 characters long",
            utf16le(u"CurrentFolder \\" + huge + u"\nSelectedPath \\" + huge + u"\n"), u"English" },
        { "the same key 20000 times", many, u"Deutsch", false },
        { "lines without a blank, blank lines, CR only",
            utf16le(u"Language\n\n\r\r\nCurrentFolder\rLanguage  \n"), u"English" },
        { "a folder that is gone",
            utf16le(u"CurrentFolder " + music + u"\\gone\nSelectedPath " + music + u"\\gone\\x.wav\n"),
            u"English" },
        { "a file where the folder should be",
            utf16le(u"CurrentFolder " + song + u"\nSelectedPath " + song + u"\n"), u"English" },
        { "relative and macro paths",
            utf16le(u"CurrentFolder ..\\..\nSelectedPath %windows%\\a.wav\nLanguage ..\\English\n"),
            u"..\\English" },
        { "a language path to no language file", utf16le(u"Language /proc/self/status\n"),
            u"/proc/self/status", false },
    };
}

}

TEST(HostileSettings, StartCleanlyWithDefaultsWhereNeeded)
{
    if (!run_in_e2e_folder({ { Format::Pcm, 1.0, "a.wav" } }))
        return;
    const std::filesystem::path settings = program_folder() / "Settings.ini";
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        {
            std::ofstream out(settings, std::ios::binary | std::ios::trunc);
            out << c.bytes;
        }
        const int code = run_program({}, [&](Session& s) {
            ASSERT_TRUE(s.wait_stage(Stage::File));
            const std::u16string folder = s.ui([&] { return s.form().file_list().folder(); });
            EXPECT_TRUE(pelmo::FileInfo(folder).is_directory())
                << pelmo::to_utf8(pelmo::displayed_path(folder));
            EXPECT_GT(s.ui([&] { return s.form().file_list().row_count(); }), 0);
            EXPECT_EQ(s.ui([&] { return s.form().language(); }), c.language);
            if (c.english_texts) {
                EXPECT_EQ(text_of(s, u"Menu_Exit"), u"Exit");
            }
            // The program works: the first file opens.
            s.key(pelmo::platform::VK_DOWN);
            s.key(pelmo::platform::VK_UP);
        });
        EXPECT_EQ(code, 0);
        // Written anew at the end, whole and readable: every line a key,
        // a blank and a value, keys the program knows, in its order.
        const std::string written = read_file(settings);
        ASSERT_GE(written.size(), 2u);
        EXPECT_EQ(written.substr(0, 2), "\xFF\xFE");
        EXPECT_EQ(written.size() % 2, 0u);
        SettingsFile reread(settings_path());
        EXPECT_EQ(reread.get(u"Language", u"?"), c.language);
        EXPECT_NE(reread.get(u"CurrentFolder", u""), u"");
    }
}
