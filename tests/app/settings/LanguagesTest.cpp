/*
 * Checks how the language names, their menu items and the language file for a name come from the
 * .lng files of a prepared program folder, and that choosing a language swaps the texts of a
 * Properties object. Each test fills the folder through run_in_program_folder and goes on only
 * when that call returns true.
 */
#include "app/settings/Languages.h"

#include "tests/app/support/ProgramFolder.h"
#include "tests/support/Utf16Bytes.h"

#include <gtest/gtest.h>

#include "pelmo/skin/Properties.h"
#include "pelmo/system/Paths.h"

using namespace tonaro;
using tonaro::testing::ProgramFolder;
using tonaro::testing::run_in_program_folder;
using tonaro::testing::utf16le;

namespace {

// These are three top-level language files, one in UTF-16LE and one with a lower-case name, plus a
// .txt file and a .lng file in a subfolder, neither of which counts as a language.
void three_languages(const ProgramFolder& folder)
{
    folder.write("English.lng", "Greeting Hello\n");
    folder.write("Russian.lng", utf16le(u"Greeting Привет\n"));
    folder.write("deutsch.lng", "Greeting Hallo\n");
    folder.write("notes.txt", "not a language");
    folder.write("sub/Hidden.lng", "Greeting hidden\n");
}

}

TEST(Languages, EveryLanguageFileOfTheProgramFolderInCodeUnitOrder)
{
    if (!run_in_program_folder(three_languages))
        return;
    // Code-unit order puts "deutsch" last, because upper-case letters sort before lower-case ones.
    EXPECT_EQ(language_names(), (std::vector<std::u16string> { u"English", u"Russian", u"deutsch" }));
    EXPECT_EQ(language_menu_items(u"Russian"),
        (std::vector<LanguageMenuItem> {
            { u"Language_English", u"English", false },
            { u"Language_Russian", u"Russian", true },
            { u"Language_deutsch", u"deutsch", false },
        }));
    // The current name is compared exactly.
    for (const LanguageMenuItem& item : language_menu_items(u"russian"))
        EXPECT_FALSE(item.checked);
}

TEST(Languages, NoLanguageFilesNoMenuItems)
{
    if (!run_in_program_folder([](const ProgramFolder& f) { f.write("sub/English.lng", "x y\n"); }))
        return;
    EXPECT_TRUE(language_menu_items(u"English").empty());
}

TEST(Languages, ANameFindsItsFileOrFallsBackToEnglish)
{
    if (!run_in_program_folder([](const ProgramFolder& f) {
            three_languages(f);
            f.write("own/Mine.lng", "Greeting Moin\n");
            std::filesystem::create_directories(f.path() / "work" / "Russian");
        }))
        return;
    const std::u16string app = pelmo::device_path(tonaro::testing::program_folder().string());
    EXPECT_EQ(pelmo::expand(language_file(u"Russian")), app + u"\\Russian.lng");
    // An unknown name and the empty name both fall back to English.lng, while a full path comes
    // back unchanged.
    EXPECT_EQ(pelmo::expand(language_file(u"Klingon")), app + u"\\English.lng");
    EXPECT_EQ(pelmo::expand(language_file(u"")), app + u"\\English.lng");
    EXPECT_EQ(language_file(app + u"\\own\\Mine.lng"), app + u"\\own\\Mine.lng");
    // A folder of the working folder named like a language is not a file.
    std::filesystem::current_path(tonaro::testing::program_folder() / "work");
    EXPECT_EQ(pelmo::expand(language_file(u"Russian")), app + u"\\Russian.lng");
}

TEST(Languages, ChoosingALanguageReplacesTheTextsAndAMissingOneGivesEnglish)
{
    if (!run_in_program_folder(three_languages))
        return;
    pelmo::Properties properties(u"%app_path%/no.skin", { 480, 640 });
    // Only translate is checked. The Russian text is read from the UTF-16LE file, and an unknown
    // name still reports success and gives the English text.
    EXPECT_TRUE(choose_language(properties, u"Russian"));
    EXPECT_EQ(properties.translate(u"Greeting"), u"Привет");
    EXPECT_TRUE(choose_language(properties, u"Klingon"));
    EXPECT_EQ(properties.translate(u"Greeting"), u"Hello");
}
