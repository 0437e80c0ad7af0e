// The Pocket PC with the new shell: two soft buttons from the bars 1117 to
// 1121, and the pool of those ids.

#include "MenuTestSupport.h"

using namespace menus_test;

TEST_F(MenusTest, SoftButtonsRunTheOkItemAndDropDownTheMenu)
{
    TestForm form(nullptr, *skin);
    form.menu_entries = { u"Help" };
    SoftKeyItem ok(form, u"btnOk", u"&Done", u"#smartphone_ok#", 1);
    SoftKeyItem play(form, u"btnPlay", u"Play", u"", 2);
    SoftKeyItem menu(form, u"Menu", u"Settings", u"#smartphone_menu#", 3, true);
    drain();
    EXPECT_TRUE(logged(u"MenuManagerImplPocket::build() creating 1121"));
    EXPECT_TRUE(logged(u"MenuManagerImplPocket::build() creating softbuttons"));
    EXPECT_EQ(bar_texts(form), (std::vector<std::u16string> { u"Done", u"Menu" })) << "no ampersands";

    tap(centre(left_half()));
    drain();
    EXPECT_EQ(ok.clicks, 1);

    // The menu drops down with "Play" and the sub-menu "Settings"; Enter on
    // "Settings" opens it, filled by the form, and Enter takes "Help".
    press_key(VK_F2);
    press_key(VK_DOWN);
    press_key(VK_DOWN);
    press_key(VK_RETURN);
    press_key(VK_DOWN);
    press_key(VK_RETURN);
    drain();
    EXPECT_EQ(form.menus_opened, 1);
    ASSERT_FALSE(form.commands.empty());
    EXPECT_EQ(form.commands.back(), u"Help!");
    EXPECT_EQ(play.clicks, 0);

    // The pop-up is refilled whenever it opens: a hidden item is gone.
    menu.set_visible(false);
    drain();
    press_key(VK_F2);
    press_key(VK_DOWN);
    press_key(VK_RETURN);
    drain();
    EXPECT_EQ(play.clicks, 1) << "the first entry is now the only one";
}

TEST_F(MenusTest, FiveFormsWithBarsAtOnceGiveTheirIdsBack)
{
    TestForm top(nullptr, *skin);
    drain();
    std::vector<std::unique_ptr<TestForm>> forms;
    for (int i = 0; i < 4; ++i) {
        forms.push_back(std::make_unique<TestForm>(&top, *skin, u"Nested"));
        drain();
    }
    // Taken from the end: 1121 for the first form, 1117 for the fifth.
    forms.pop_back();
    drain();
    EXPECT_TRUE(logged(u"~MenuManagerImplPocket() returning id1117"));
    forms.push_back(std::make_unique<TestForm>(&top, *skin, u"Nested"));
    drain();
    EXPECT_NE(find_menu_bar(forms.back()->window()), nullptr);
    EXPECT_EQ(count_if_logged(u"MenuManagerImplPocket::build() creating 1117"), 2);
}

namespace {
void report_to_stderr(std::u16string_view message, std::u16string_view place)
{
    std::fprintf(stderr, "fatal: %s @ %s\n", to_utf8(message).c_str(), to_utf8(place).c_str());
}
}

TEST_F(MenusTest, TheSixthFormWithABarEndsTheProgram)
{
    EXPECT_EXIT(
        {
            set_fatal_error_box(report_to_stderr);
            TestForm top(nullptr, *skin);
            drain();
            std::vector<std::unique_ptr<TestForm>> forms;
            for (int i = 0; i < 5; ++i) {
                forms.push_back(std::make_unique<TestForm>(&top, *skin, u"Nested"));
                drain();
            }
        },
        ::testing::ExitedWithCode(0),
        "fatal: Add more tolbar ids to the resource file! :\\) @ ControlMenuMainImpl");
}

TEST_F(MenusTest, AFormWithoutAMainMenuHasNoBar)
{
    Form plain(nullptr, *skin, u"Nested");
    drain();
    EXPECT_EQ(find_menu_bar(plain.window()), nullptr);
}
